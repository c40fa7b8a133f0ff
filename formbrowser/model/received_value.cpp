#include "formbrowser/model/received_value.h"

#include "platform/runtime/guard.h"

namespace qyx::browser {
namespace {

bool HasBuffer(const HiiValue& value) {
  return value.buffer != nullptr &&
         (value.type == EFI_IFR_TYPE_STRING || value.type == EFI_IFR_TYPE_BUFFER);
}

}  // namespace

ReceivedValue& ReceivedValue::operator=(ReceivedValue&& other) noexcept {
  ReceivedValue taken{std::move(other)};
  std::swap(value_, taken.value_);
  return *this;
}

ReceivedValue::~ReceivedValue() {
  if (value_.buffer == nullptr)
    return;
  Wipe(value_.buffer, value_.bufferLen);
  FreePool(value_.buffer);
}

ReceivedValue ReceivedValue::Adopt(const HiiValue& value) {
  ReceivedValue adopted;
  adopted.value_ = value;
  if (!HasBuffer(value)) {
    adopted.value_.buffer = nullptr;
    adopted.value_.bufferLen = 0;
  }
  return adopted;
}

Result<ReceivedValue> ReceivedValue::CopyOf(const HiiValue& value) {
  if (!HasBuffer(value))
    return Adopt(value);
  auto copy = TRY(FromBytes(value.type, {value.buffer, value.bufferLen}));
  copy.value_.value = value.value;
  return copy;
}

Result<ReceivedValue> ReceivedValue::FromBytes(uint8_t type, ByteSpan bytes) {
  if (bytes.size() > UINT16_MAX)
    return EFI_BAD_BUFFER_SIZE;
  auto copy = TRY(Bytes::From(bytes));
  return Adopt(
      {.type = type, .buffer = copy.Release(), .bufferLen = static_cast<uint16_t>(bytes.size())});
}

Result<ReceivedValue> ReceivedValue::FromText(StringView text) {
  auto copy = TRY(String::From(text));
  const ScopeExit wipe{[&] { copy.Wipe(); }};
  return FromBytes(EFI_IFR_TYPE_STRING, BytesAt(copy.CString(), copy.SizeInBytes()));
}

std::optional<StringView> ReceivedValue::Text(size_t field) const {
  if (value_.type != EFI_IFR_TYPE_STRING)
    return std::nullopt;
  StringView rest{reinterpret_cast<const char16_t*>(value_.buffer),
                  value_.bufferLen / sizeof(char16_t)};
  for (size_t end; (end = rest.find(u'\0')) != StringView::npos; rest.remove_prefix(end + 1)) {
    if (field-- == 0)
      return rest.substr(0, end);
  }
  return std::nullopt;
}

}  // namespace qyx::browser
