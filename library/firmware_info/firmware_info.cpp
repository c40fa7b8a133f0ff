#include "library/firmware_info/firmware_info.h"

#include <algorithm>
#include <array>

#include "library/flash_map/flash_map.h"
#include "platform/runtime/calendar.h"

namespace qyx {
namespace {

using namespace firmware_info;

constexpr AsciiView StringTags[] = {ExtendedVersionTag, ExtendedProductTag, ExtendedCoreVersionTag};

ByteSpan From(ByteSpan region, size_t offset) {
  return region.subspan(std::min(offset, region.size()));
}

Result<String> ReadText(ByteReader reader) {
  const auto text = reader.ReadAsciiString();
  if (!text)
    return EFI_NOT_FOUND;
  return Widen(*text);
}

bool SkipTag(ByteReader& reader, AsciiView tag) {
  const ByteSpan rest = reader.Rest();
  return rest.size() >= tag.size() && Equal(rest.first(tag.size()), ContentOf(tag)) &&
         Succeeded(reader.Skip(tag.size()));
}

// `wanted` counts in `StringTags`.
Result<String> ReadTaggedText(ByteSpan region, size_t wanted) {
  ByteReader reader{From(region, TaggedAreaOffset)};
  for (size_t tag = 0; tag < std::size(StringTags); ++tag) {
    if (!SkipTag(reader, StringTags[tag]))
      continue;
    if (tag == wanted)
      return ReadText(reader);
    if (Failed(reader.ReadAsciiString()))
      break;
  }
  return EFI_NOT_FOUND;
}

Result<EFI_TIME> ToValidTime(const Result<BcdDate>& date, const Result<BcdTime>& clock) {
  if (!date || !clock)
    return EFI_NOT_FOUND;
  EFI_TIME time = BcdDateToEfiTime(*date);
  time.Hour = FromBcd(clock->hour);
  time.Minute = FromBcd(clock->minute);
  time.Second = FromBcd(clock->second);
  if (!IsValidEfiTime(time))
    return EFI_NOT_FOUND;
  return time;
}

Result<EFI_TIME> ReadBuildTime(ByteSpan region) {
  return ToValidTime(ReadAt<BcdDate>(region, BuildDateOffset),
                     ReadAt<BcdTime>(region, BuildTimeOffset));
}

Result<EFI_TIME> ReadReleaseDate(ByteSpan region) {
  const ByteSpan area = From(region, TaggedAreaOffset);
  const ByteSpan tag = ContentOf(ReleaseDateTag);
  // Without the tag this is the end of the area, where there is no date to read.
  size_t behindTag = area.size();
  for (size_t at = 0; at + tag.size() <= area.size(); ++at) {
    if (Equal(area.subspan(at, tag.size()), tag)) {
      behindTag = at + tag.size();
      break;
    }
  }
  return ToValidTime(ReadAt<BcdDate>(area, behindTag), BcdTime{});
}

// Three numbers of fixed width between separators: the text that "%02d/%02d/%04d" and
// "%02d:%02d:%02d" print. A valid time never has more digits than its field, and writing them
// here keeps the whole print engine out of the images that need no more than this.
Result<String> FormatFields(const std::array<uint16_t, 3>& values,
                            const std::array<uint8_t, 3>& widths, char16_t separator) {
  std::array<char16_t, 10> text{};
  size_t end = 0;
  for (size_t field = 0; field < values.size(); ++field) {
    if (field != 0)
      text[end++] = separator;
    end += widths[field];
    uint16_t value = values[field];
    for (size_t digit = end; digit-- > end - widths[field]; value /= 10)
      text[digit] = static_cast<char16_t>(u'0' + value % 10);
  }
  return String::From({text.data(), end});
}

Result<String> FormatDate(const EFI_TIME& time) {
  return FormatFields({time.Month, time.Day, time.Year}, {2, 2, 4}, u'/');
}

Result<String> FormatClock(const EFI_TIME& time) {
  return FormatFields({time.Hour, time.Minute, time.Second}, {2, 2, 2}, u':');
}

}  // namespace

EFI_STATUS FirmwareInfoLibConstructor() { return FdmLibConstructor(); }

Result<String> GetFirmwareInfoString(FirmwareInfoItem item) {
  const auto region = FdmGetRegion(FirmwareInfoRegion);
  if (!region)
    return EFI_NOT_FOUND;
  const Bytes copy = TRY(ReadFlashRange(*region));
  return ParseFirmwareInfoString(copy, item);
}

EFI_STATUS GetFirmwareInfoString(FirmwareInfoItem item, size_t& size, char16_t* buffer) {
  // Callers keep the index as a signed number: a negative one is their mistake, and is told as
  // such even on a platform without the region.
  if (buffer == nullptr || static_cast<int32_t>(std::to_underlying(item)) < 0)
    return EFI_INVALID_PARAMETER;
  const String text = TRY(GetFirmwareInfoString(item));
  const size_t capacity = std::exchange(size, text.size() + 1);
  if (capacity < size)
    return EFI_BUFFER_TOO_SMALL;
  std::copy_n(text.CString(), size, buffer);
  return EFI_SUCCESS;
}

Result<String> ParseFirmwareInfoString(ByteSpan region, FirmwareInfoItem item) {
  // The plain strings and the tagged ones each follow in the order of their items.
  constexpr size_t PlainOffsets[] = {VersionOffset, ProductOffset, CoreVersionOffset};
  const uint32_t plain = std::to_underlying(item) - std::to_underlying(FirmwareInfoItem::Version);
  const uint32_t tagged =
      std::to_underlying(item) - std::to_underlying(FirmwareInfoItem::ExtendedVersion);
  if (item == FirmwareInfoItem::BuildDate || item == FirmwareInfoItem::BuildTime) {
    const EFI_TIME time = TRY(ReadBuildTime(region));
    return item == FirmwareInfoItem::BuildDate ? FormatDate(time) : FormatClock(time);
  }
  if (plain < std::size(PlainOffsets))
    return ReadText(ByteReader{From(region, PlainOffsets[plain])});
  if (tagged < std::size(StringTags))
    return ReadTaggedText(region, tagged);
  if (item == FirmwareInfoItem::ReleaseDate)
    return FormatDate(TRY(ReadReleaseDate(region)));
  return EFI_INVALID_PARAMETER;
}

EFI_TIME BcdDateToEfiTime(const BcdDate& date) {
  EFI_TIME time{};
  time.Year = 2000 + FromBcd(date.year);
  time.Month = FromBcd(date.month);
  time.Day = FromBcd(date.day);
  return time;
}

bool IsValidDayOfMonth(const EFI_TIME& time) {
  constexpr uint8_t MonthLengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (time.Month < 1 || time.Month > 12 || time.Day < 1 || time.Day > MonthLengths[time.Month - 1])
    return false;
  return time.Month != 2 || time.Day != 29 || IsLeapYear(time.Year);
}

bool IsValidEfiTime(const EFI_TIME& time) {
  return time.Year >= 1900 && time.Year <= 9999 && IsValidDayOfMonth(time) && time.Hour <= 23 &&
         time.Minute <= 59 && time.Second <= 59;
}

}  // namespace qyx
