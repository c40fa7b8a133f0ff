#include "tables/acpi_config/nvs_field.h"

#include <algorithm>

#include "include/pcd_tokens.h"

namespace qyx::acpi_config {
namespace {

using Kind = NvsSource::Kind;

// One element of a row, in one of the section's records.
struct Element {
  const NvsRow& row;
  size_t index;
  size_t setupShift;
};

uint64_t ReadNumber(ByteSpan variable, size_t offset, size_t width) {
  uint64_t value = 0;
  memcpy(&value, Slice(variable, offset, width)->data(), width);
  return value;
}

enum class Terminator : uint8_t { Optional, Required };

uint64_t ReadTextCharacter(ByteSpan variable, size_t offset, const Element& element,
                           Terminator terminator) {
  if (terminator == Terminator::Required && element.index + 1 == element.row.place.count)
    return 0;
  char16_t character = 0;
  for (size_t i = 0; i <= element.index; ++i) {
    character = *ReadAt<char16_t>(variable, offset + i * sizeof character);
    if (character == 0)
      break;
  }
  return character;
}

uint64_t ReadGuidHalf(ByteSpan variable, size_t offset, size_t half) {
  const auto text = *ReadAt<std::array<char16_t, 37>>(variable, offset);
  // The ASL is given what could be read, whether or not the text spelled a whole GUID.
  const EFI_GUID guid = ParseGuidText(ViewOf(text.data(), text.size()));
  return *ReadAt<uint64_t>(BytesOf(guid), half * sizeof(uint64_t));
}

template <typename T>
uint64_t ReadPcd(uint32_t token) {
  return GetPcd(Pcd<T>{PlatformPcdTokenSpace, token}).ValueOr(0);
}

uint64_t ValueOf(const Element& element, const NvsInputs& inputs) {
  const NvsSource& source = element.row.source;
  const SetupCopies& setup = inputs.setup;
  const size_t width = element.row.place.width;
  const size_t start = source.number + element.setupShift;
  const size_t offset = start + element.index * width;
  switch (source.kind) {
    case Kind::Constant:
      return source.number;
    case Kind::Computed:
      return source.function(inputs);
    case Kind::Platform:
      return ReadNumber(setup.platform, offset, width);
    case Kind::PlatformByte:
      return setup.platform[start];
    case Kind::PlatformText:
      return ReadTextCharacter(setup.platform, start, element, Terminator::Optional);
    case Kind::PlatformTerminatedText:
      return ReadTextCharacter(setup.platform, start, element, Terminator::Required);
    case Kind::PlatformCounted:
      return element.index < setup.platform[source.countOffset + element.setupShift]
                 ? ReadNumber(setup.platform, offset, width)
                 : source.fallback;
    case Kind::Pch:
      return ReadNumber(setup.pch, offset, width);
    case Kind::PchGuidText:
      return ReadGuidHalf(setup.pch, start, element.index);
    case Kind::Sa:
      return ReadNumber(setup.sa, offset, width);
    case Kind::Me:
      return ReadNumber(setup.me, offset, width);
    case Kind::PcdBoolean:
      return ReadPcd<bool>(source.number);
    case Kind::Pcd8:
      return ReadPcd<uint8_t>(source.number);
    case Kind::Pcd16:
      return ReadPcd<uint16_t>(source.number);
    case Kind::Pcd32:
      return ReadPcd<uint32_t>(source.number);
  }
  Panic("unknown NVS source");
}

void WriteRecord(const NvsSection& section, size_t record, const NvsInputs& inputs,
                 MutableByteSpan area) {
  for (const NvsRow& row : section.rows) {
    const size_t start = row.place.offset + record * section.repeat.nvsStride;
    for (size_t index = 0; index < row.place.count; ++index) {
      const uint64_t value = ValueOf({row, index, record * section.repeat.setupStride}, inputs);
      const ByteSpan lowBytes = BytesOf(value).first(row.place.width);
      VERIFY(Succeeded(WriteBytesAt(area, start + index * row.place.width, lowBytes)));
    }
  }
}

}  // namespace

void WriteNvsSections(std::span<const NvsSection> sections, const NvsInputs& inputs,
                      MutableByteSpan area) {
  for (const NvsSection& section : sections) {
    if (!section.when(inputs))
      continue;
    for (size_t record = 0; record < section.repeat.records; ++record)
      WriteRecord(section, record, inputs, area);
  }
}

EFI_GUID ParseGuidText(StringView text) {
  std::array<uint64_t, 5> groups{ParseHex(text)};
  for (uint64_t& group : std::span{groups}.subspan(1)) {
    const size_t hyphen = text.find(u'-');
    if (hyphen == StringView::npos)
      break;
    text.remove_prefix(hyphen + 1);
    group = ParseHex(text);
  }
  EFI_GUID guid{static_cast<uint32_t>(groups[0]), static_cast<uint16_t>(groups[1]),
                static_cast<uint16_t>(groups[2])};
  const uint64_t tail = groups[3] << 48 | BitField{0, 48}.Get(groups[4]);
  std::ranges::reverse_copy(BytesOf(tail), guid.Data4);
  return guid;
}

}  // namespace qyx::acpi_config
