// The notation in which the NVS area's tables are written, and what writes such a table.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "platform/runtime/bytes.h"
#include "tables/acpi_config/nvs_inputs.h"

namespace qyx::acpi_config {

// Where a row goes: `count` elements of `width` bytes.
struct NvsPlace {
  uint16_t offset;
  uint8_t width;
  uint8_t count = 1;
};

constexpr NvsPlace Byte(uint16_t offset) { return {offset, 1}; }
constexpr NvsPlace Word(uint16_t offset) { return {offset, 2}; }
constexpr NvsPlace Dword(uint16_t offset) { return {offset, 4}; }
constexpr NvsPlace Qword(uint16_t offset) { return {offset, 8}; }

// The elements from the one at `first` through the one at `last`.
constexpr NvsPlace Through(NvsPlace first, uint16_t last) {
  return {first.offset, first.width, static_cast<uint8_t>((last - first.offset) / first.width + 1)};
}
constexpr NvsPlace EachByte(uint16_t first, uint16_t last) { return Through(Byte(first), last); }
constexpr NvsPlace EachWord(uint16_t first, uint16_t last) { return Through(Word(first), last); }
constexpr NvsPlace EachDword(uint16_t first, uint16_t last) { return Through(Dword(first), last); }
constexpr NvsPlace EachQword(uint16_t first, uint16_t last) { return Through(Qword(first), last); }

using NvsFunction = uint64_t (*)(const NvsInputs&);

// Where a row's value comes from. The field takes the low bytes of it, or extends it with zeros.
struct NvsSource {
  enum class Kind : uint8_t {
    Constant,
    Computed,
    Platform,
    PlatformByte,
    PlatformText,
    PlatformTerminatedText,
    PlatformCounted,
    Pch,
    PchGuidText,
    Sa,
    Me,
    PcdBoolean,
    Pcd8,
    Pcd16,
    Pcd32,
  };

  Kind kind;
  uint8_t fallback = 0;
  uint16_t countOffset = 0;
  uint32_t number = 0;
  NvsFunction function = nullptr;
  // Of the field that the source names, whose offset is `number`; 0 for bytes known by number.
  uint16_t fieldWidth = 0;
};

constexpr NvsSource From(NvsSource::Kind kind, uint32_t number) {
  return {.kind = kind, .number = number};
}

// The same value for every element.
constexpr NvsSource Constant(uint32_t value) { return From(NvsSource::Kind::Constant, value); }
constexpr NvsSource Computed(NvsFunction function) {
  return {.kind = NvsSource::Kind::Computed, .function = function};
}

// Elements of the field's own width, from this offset on, of the platform's "Setup", of "PchSetup",
// of "SaSetup" and of "MeSetup".
constexpr NvsSource P(uint32_t offset) { return From(NvsSource::Kind::Platform, offset); }
// A field of the platform's `Setup` layout. A byte that the layout names is read only this way.
template <typename T>
constexpr NvsSource P(const SetupField<T>& field) {
  return {.kind = NvsSource::Kind::Platform, .number = field.offset, .fieldWidth = field.width};
}
constexpr NvsSource Pch(uint32_t offset) { return From(NvsSource::Kind::Pch, offset); }
constexpr NvsSource Sa(uint32_t offset) { return From(NvsSource::Kind::Sa, offset); }
constexpr NvsSource Me(uint32_t offset) { return From(NvsSource::Kind::Me, offset); }

// One byte, however wide the field is.
constexpr NvsSource PByte(uint32_t offset) { return From(NvsSource::Kind::PlatformByte, offset); }

// UCS-2 text as ASCII, padded with zeros. A text as long as the field fills it.
constexpr NvsSource PText(uint32_t offset) { return From(NvsSource::Kind::PlatformText, offset); }
// The same, cut so that the field ends in a terminator.
constexpr NvsSource PTerminatedText(uint32_t offset) {
  return From(NvsSource::Kind::PlatformTerminatedText, offset);
}

// As P for as many elements as the byte at `countOffset` says; `fallback` for the rest.
constexpr NvsSource PCounted(uint32_t offset, uint16_t countOffset, uint8_t fallback = 0) {
  return {NvsSource::Kind::PlatformCounted, fallback, countOffset, offset};
}

// The two halves of the GUID that a UCS-2 text spells, as far as it spells one.
constexpr NvsSource PchGuid(uint32_t offset) { return From(NvsSource::Kind::PchGuidText, offset); }

// Tokens of `PlatformPcdTokenSpace`. A missing one reads 0.
constexpr NvsSource PcdBoolean(uint32_t token) { return From(NvsSource::Kind::PcdBoolean, token); }
constexpr NvsSource Pcd8(uint32_t token) { return From(NvsSource::Kind::Pcd8, token); }
constexpr NvsSource Pcd16(uint32_t token) { return From(NvsSource::Kind::Pcd16, token); }
constexpr NvsSource Pcd32(uint32_t token) { return From(NvsSource::Kind::Pcd32, token); }

struct NvsRow {
  NvsPlace place;
  NvsSource source;
};

// For rows that describe the first of several records.
struct NvsRepeat {
  uint8_t records = 1;
  uint8_t nvsStride = 0;
  uint8_t setupStride = 0;
};

// Rows that are written under one condition.
struct NvsSection {
  bool (*when)(const NvsInputs&);
  std::initializer_list<NvsRow> rows;
  NvsRepeat repeat;
};

constexpr bool Always(const NvsInputs&) { return true; }

// The setup variable that a source reads bytes of, if any.
enum class SetupSource : uint8_t { None, Platform, Pch, Sa, Me };

constexpr size_t SizeOf(SetupSource variable) {
  switch (variable) {
    case SetupSource::Platform:
      return PlatformSetupVariable.size;
    case SetupSource::Pch:
      return PchSetupVariable.size;
    case SetupSource::Sa:
      return SaSetupVariable.size;
    case SetupSource::Me:
      return MeSetupVariable.size;
    case SetupSource::None:
      break;
  }
  return 0;
}

// Bytes from `start` up to `end` of a setup variable.
struct SetupBytes {
  SetupSource variable = SetupSource::None;
  size_t start = 0;
  size_t end = 0;
};

// Whether a field of the variable's layout claims one of the bytes. `MeSetup` has no layout.
constexpr bool NamesAny(SetupBytes bytes) {
  const auto claims = [&](const auto& places) {
    return std::ranges::any_of(places, [&](const SetupFieldPlace& place) {
      return place.offset < bytes.end && bytes.start < place.End();
    });
  };
  switch (bytes.variable) {
    case SetupSource::Platform:
      return claims(PlacesOf(PlatformSetupFields));
    case SetupSource::Pch:
      return claims(PlacesOf(PchSetupFields));
    case SetupSource::Sa:
      return claims(PlacesOf(SaSetupFields));
    default:
      return false;
  }
}

// What a row reads of its setup variable in one record of its section: its elements and, for a
// counted row, the count. Conditions and computed values read bytes of their own, which these do
// not cover.
constexpr std::array<SetupBytes, 2> SetupBytesRead(const NvsRow& row, const NvsRepeat& repeat,
                                                   size_t record) {
  using Kind = NvsSource::Kind;
  using enum SetupSource;
  const NvsSource& source = row.source;
  const size_t shift = record * repeat.setupStride;
  const size_t start = source.number + shift;
  const size_t elements = size_t{row.place.count} * row.place.width;
  switch (source.kind) {
    case Kind::Platform:
      return {{{Platform, start, start + elements}}};
    case Kind::PlatformByte:
      return {{{Platform, start, start + 1}}};
    case Kind::PlatformText:
      return {{{Platform, start, start + row.place.count * sizeof(char16_t)}}};
    case Kind::PlatformTerminatedText:  // The last element is the terminator, which is not read.
      return {{{Platform, start, start + (row.place.count - 1u) * sizeof(char16_t)}}};
    case Kind::PlatformCounted: {
      const size_t count = source.countOffset + shift;
      return {{{Platform, start, start + elements}, {Platform, count, count + 1}}};
    }
    case Kind::Pch:
      return {{{Pch, start, start + elements}}};
    case Kind::PchGuidText:
      return {{{Pch, start, start + 37 * sizeof(char16_t)}}};
    case Kind::Sa:
      return {{{Sa, start, start + elements}}};
    case Kind::Me:
      return {{{Me, start, start + elements}}};
    default:
      return {};
  }
}

// The NVS offset of the first row that reads past the end of its setup variable, or `NoClash`.
// Every table is checked with it when it is built, since such a row would stop the driver.
constexpr size_t FirstRowReadingPastSetup(std::span<const NvsSection> sections) {
  for (const NvsSection& section : sections) {
    for (const NvsRow& row : section.rows) {
      // Each record reads further on than the one before.
      for (const SetupBytes& bytes :
           SetupBytesRead(row, section.repeat, section.repeat.records - 1u))
        if (bytes.end > SizeOf(bytes.variable))
          return row.place.offset;
    }
  }
  return NoClash;
}

// The NVS offset of the first row that reads by number a byte that a setup layout names, or reads
// more than the field that it names; `NoClash` when there is none. Every table is checked with it,
// so that a named byte's rows follow its field, and a field moved onto a byte that a row reads by
// number is noticed.
constexpr size_t FirstRowReadingNamedByte(std::span<const NvsSection> sections) {
  for (const NvsSection& section : sections) {
    for (const NvsRow& row : section.rows) {
      const NvsSource& source = row.source;
      for (size_t record = 0; record < section.repeat.records; ++record) {
        for (const SetupBytes& bytes : SetupBytesRead(row, section.repeat, record)) {
          if (bytes.variable == SetupSource::None)
            continue;
          const bool fits =
              source.fieldWidth == 0
                  ? !NamesAny(bytes)
                  : bytes.start >= source.number && bytes.end <= source.number + source.fieldWidth;
          if (!fits)
            return row.place.offset;
        }
      }
    }
  }
  return NoClash;
}

// Writes, in order, the sections whose condition holds.
void WriteNvsSections(std::span<const NvsSection> sections, const NvsInputs& inputs,
                      MutableByteSpan area);

// The 8-4-4-4-12 form; a group may lack leading zeros. The groups that could be read: after a
// missing hyphen, zeros.
EFI_GUID ParseGuidText(StringView text);

}  // namespace qyx::acpi_config
