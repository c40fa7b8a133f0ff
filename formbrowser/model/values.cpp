#include "formbrowser/model/values.h"

namespace qyx::browser {
namespace {

uint64_t LowBytes(uint64_t number, size_t width) {
  return width < sizeof number ? number & ((uint64_t{1} << 8 * width) - 1) : number;
}

// Empty for an element that does not exist.
template <typename Byte>
std::span<Byte> ElementOf(std::span<Byte> array, uint8_t type, size_t index) {
  if (type > EFI_IFR_TYPE_NUM_SIZE_64 || index >= array.size() / StoredWidth(type))
    return {};
  return array.subspan(index * StoredWidth(type), StoredWidth(type));
}

}  // namespace

HiiValue MakeNumber(uint8_t type, uint64_t number) {
  HiiValue value{};
  value.type = type;
  value.value.u64 = number;
  return value;
}

size_t StoredWidth(uint8_t type) {
  switch (type) {
    case EFI_IFR_TYPE_NUM_SIZE_8:
    case EFI_IFR_TYPE_BOOLEAN:
      return sizeof(uint8_t);
    case EFI_IFR_TYPE_NUM_SIZE_16:
    case EFI_IFR_TYPE_STRING:
      return sizeof(uint16_t);
    case EFI_IFR_TYPE_NUM_SIZE_32:
      return sizeof(uint32_t);
    case EFI_IFR_TYPE_NUM_SIZE_64:
      return sizeof(uint64_t);
    case EFI_IFR_TYPE_TIME:
      return sizeof(EFI_HII_TIME);
    case EFI_IFR_TYPE_DATE:
      return sizeof(EFI_HII_DATE);
    case EFI_IFR_TYPE_REF:
      return sizeof(EFI_HII_REF);
    default:
      return 0;
  }
}

uint64_t HiiValueToUint64(const HiiValue& value) {
  if (value.type > EFI_IFR_TYPE_TIME)
    return value.value.u64;
  return LowBytes(value.value.u64, StoredWidth(value.type));
}

void ExtendValueToU64(HiiValue& value) {
  if (value.type <= EFI_IFR_TYPE_DATE)
    value.value.u64 = LowBytes(value.value.u64, StoredWidth(value.type));
}

MutableByteSpan ValueBytes(HiiValue& value) { return MutableBytesOf(value.value); }
ByteSpan ValueBytes(const HiiValue& value) { return BytesOf(value.value); }

OwnedValue::OwnedValue(const HiiValue& plain) {
  value_.type = plain.type;
  value_.value = plain.value;
}

Result<OwnedValue> OwnedValue::CopyOf(const HiiValue& value) {
  if (value.type != EFI_IFR_TYPE_BUFFER || !value.buffer)
    return OwnedValue{value};
  return FromBytes({value.buffer, value.bufferLen});
}

Result<OwnedValue> OwnedValue::FromBytes(ByteSpan first, ByteSpan second) {
  if (first.size() + second.size() > UINT16_MAX)
    return EFI_BAD_BUFFER_SIZE;
  OwnedValue owned;
  TRY(owned.bytes_.AppendAll(first));
  TRY(owned.bytes_.AppendAll(second));
  owned.value_.type = EFI_IFR_TYPE_BUFFER;
  owned.value_.buffer = owned.bytes_.data();
  owned.value_.bufferLen = static_cast<uint16_t>(owned.bytes_.size());
  return owned;
}

uint64_t GetArrayData(ByteSpan array, uint8_t type, size_t index) {
  uint64_t value = 0;
  std::ranges::copy(ElementOf(array, type, index), MutableBytesOf(value).begin());
  return value;
}

void SetArrayData(MutableByteSpan array, uint8_t type, size_t index, uint64_t value) {
  const MutableByteSpan element = ElementOf(array, type, index);
  std::ranges::copy(BytesOf(value).first(element.size()), element.begin());
}

std::optional<size_t> FindArrayData(ByteSpan array, uint8_t type, uint64_t value) {
  value = LowBytes(value, StoredWidth(type));
  for (size_t index = 0; !ElementOf(array, type, index).empty(); ++index) {
    const uint64_t element = GetArrayData(array, type, index);
    if (element == value)
      return index;
    if (element == 0)
      break;
  }
  return std::nullopt;
}

}  // namespace qyx::browser
