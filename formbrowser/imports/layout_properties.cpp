#include "formbrowser/imports/layout_properties.h"

#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/values.h"
#include "platform/runtime/hii.h"

namespace qyx::browser {
namespace {

using Kind = LayoutPropertyKind;
using Type = LayoutValueType;

// Sees the inline styles, those for any record, and those for hot keys.
constexpr uint32_t HotKeySelectorType = SelectorType::HotKey & ~SelectorType::Inline;

// The parser has seen to it that the text ends inside its opcode. It need not be aligned.
Result<String> CopyWideText(const char* text) {
  String copy;
  for (char16_t character; (character = *ReadAt<char16_t>(BytesAt(text, sizeof character))) != 0;
       text += sizeof character)
    TRY(copy.Append(character));
  return copy;
}

std::optional<HiiValue> NumberOfLayoutValue(const LayoutTypedValue& value) {
  switch (value.type) {
    case Type::Boolean:
      return MakeBoolean(value.data.boolean != 0);
    case Type::Uint8:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_8, value.data.u8);
    case Type::Uint16:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_16, value.data.u16);
    case Type::Uint32:
      return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_32, value.data.u32);
    case Type::Uint64:
      return MakeUint64(value.data.u64);
    default:
      return std::nullopt;
  }
}

// The handle follows the text, so that a driver can read the string in another language.
Result<ReceivedValue> ResourceStringValue(EFI_STRING_ID id, EFI_HII_HANDLE resources) {
  const Bytes bytes =
      TRY(ByteWriter{}.WriteString(TRY(GetHiiString(resources, id))).Write(resources).Finish());
  HiiValue value = TRY(ReceivedValue::FromBytes(EFI_IFR_TYPE_STRING, bytes)).Release();
  value.value.string = id;
  return ReceivedValue::Adopt(value);
}

}  // namespace

Result<ReceivedValue> LayoutValueToHiiValue(const LayoutTypedValue& value, const char* text,
                                            EFI_HII_HANDLE resources) {
  HiiValue plain = NumberOfLayoutValue(value).value_or(HiiValue{});
  switch (value.type) {
    case Type::String:
      return ReceivedValue::FromText(text != nullptr ? TRY(CopyWideText(text)) : String{});
    case Type::StringId:
      return ResourceStringValue(value.data.u16, resources);
    case Type::Buffer:
      return ReceivedValue::FromBytes(
          EFI_IFR_TYPE_BUFFER, BytesAt(text, text != nullptr ? value.data.buffer.length : 0));
    case Type::Date:
      plain.type = EFI_IFR_TYPE_DATE;
      plain.value.date = {value.data.date.year, value.data.date.month, value.data.date.day};
      break;
    case Type::Time:
      plain.type = EFI_IFR_TYPE_TIME;
      plain.value.time = {value.data.time.hour, value.data.time.minute, value.data.time.second};
      break;
    default:
      break;
  }
  return ReceivedValue::Adopt(plain);
}

std::optional<layout::FoundProperty> LayoutPropertyReader::Find(AsciiView name) const {
  return layout::FindLayoutProperty(styles_, {.name = name, .selectorType = HotKeySelectorType});
}

std::optional<uint64_t> LayoutPropertyReader::ReadNumber(AsciiView name) const {
  const auto found = Find(name);
  if (!found)
    return std::nullopt;
  const LayoutTypedValue& value = found->resolved.value;
  if (found->property->kind == Kind::Boolean)
    return value.data.boolean;
  if (found->property->kind != Kind::Number && found->property->kind != Kind::Keywords)
    return std::nullopt;
  return NumberOfLayoutValue(value).transform(HiiValueToUint64);
}

std::optional<EFI_GUID> LayoutPropertyReader::ReadGuid(AsciiView name) const {
  const auto found = Find(name);
  if (!found || found->property->kind != Kind::Guid)
    return std::nullopt;
  return found->resolved.value.data.guid;
}

Result<String> LayoutPropertyReader::ReadText(AsciiView name) const {
  const auto found = Find(name);
  if (!found)
    return EFI_NOT_FOUND;
  const LayoutProperty& property = *found->property;
  const Type type = property.value.type;
  if (property.kind == Kind::HiiResource && type == Type::StringId)
    return GetHiiString(resources_, property.value.data.u16);
  if (property.kind != Kind::String || type == Type::Buffer)
    return EFI_UNSUPPORTED;
  return type == Type::String ? CopyWideText(property.valueText) : Widen(property.valueText);
}

Result<ReceivedValue> LayoutPropertyReader::ReadHiiValue(AsciiView name) const {
  const auto found = Find(name);
  if (!found || found->property->kind != Kind::HiiValue)
    return EFI_NOT_FOUND;
  return LayoutValueToHiiValue(found->property->value, found->property->valueText, resources_);
}

EFI_IMAGE_INPUT* LayoutPropertyReader::ReadImage(AsciiView name) const {
  const auto found = Find(name);
  if (!found || found->property->kind != Kind::HiiResource ||
      found->property->value.type != Type::ImageId)
    return nullptr;
  return LoadPoolImage(resources_, found->property->value.data.u16);
}

}  // namespace qyx::browser
