#include "boot/boot_order_policy/ordering.h"

namespace qyx::boot_order {
namespace {

// A run of at least one option.
struct Group {
  size_t begin;
  size_t end;
};

// The options in front of the first one for which `isOutsider` holds.
Group LeadingGroup(std::span<const Option> options, auto isOutsider) {
  const size_t end = std::ranges::find_if(options, isOutsider) - options.begin();
  return {0, std::max<size_t>(end, 1)};
}

// The options from the first member on; all of them if there is no member.
Group TrailingGroup(std::span<const Option> options, auto isMember) {
  const size_t begin = std::ranges::find_if(options, isMember) - options.begin();
  return {begin == options.size() ? 0 : begin, options.size()};
}

bool IsUefi(const Option& option) { return IsUefiCode(option.code); }

Group LegacyGroup(std::span<const Option> options, FirstGroup first) {
  if (first == FirstGroup::Legacy)
    return LeadingGroup(options, IsUefi);
  return TrailingGroup(options, [](const Option& option) { return !IsUefi(option); });
}

Group UefiGroup(std::span<const Option> options, FirstGroup first) {
  if (first == FirstGroup::Legacy)
    return TrailingGroup(options, IsUefi);
  return LeadingGroup(options,
                      [](const Option& option) { return option.readable && !IsUefi(option); });
}

// The options in between close up.
void Move(std::span<Option> options, size_t from, size_t to) {
  for (; from < to; ++from)
    std::swap(options[from], options[from + 1]);
  for (; from > to; --from)
    std::swap(options[from], options[from - 1]);
}

}  // namespace

EFI_STATUS PlaceHeadOfLegacyGroup(std::span<Option> options, BootTypeCode code, OrderTable table,
                                  FirstGroup first) {
  const Group group = LegacyGroup(options, first);
  std::optional<size_t> target;
  for (size_t index = group.end - 1; index > group.begin; --index) {
    const Option& option = options[index];
    if (option.number == options[group.begin].number)
      continue;
    if (!option.readable)
      return EFI_OUT_OF_RESOURCES;
    const Position position = ComparePosition(table, first, option.code, code);
    if (position == Position::Same) {
      target = index;
      break;
    }
    if (position == Position::Before && !target)
      target = index;
  }
  Move(options, group.begin, target.value_or(group.begin));
  return EFI_SUCCESS;
}

size_t InsertPositionOf(std::span<const Option> options, BootTypeCode code, OrderTable table,
                        FirstGroup first) {
  const Group group = UefiGroup(options, first);
  std::optional<size_t> behindSame;
  std::optional<size_t> behindEarlier;
  std::optional<size_t> atLater;
  for (size_t index = group.begin; index < group.end; ++index) {
    if (!options[index].readable)
      continue;
    const Position position = ComparePosition(table, first, options[index].code, code);
    if (position == Position::Same)
      behindSame = index + 1;
    else if (position == Position::Before)
      behindEarlier = index + 1;
    else if (!atLater)
      atLater = index;
  }
  return behindSame.value_or(behindEarlier.value_or(atLater.value_or(group.end)));
}

void SortByTable(std::span<Option> options, OrderTable table) {
  size_t placed = 0;
  for (const BootTypeCode code : table) {
    for (size_t index = placed; index < options.size(); ++index) {
      if (options[index].readable && options[index].code == code)
        Move(options, index, placed++);
    }
  }
}

void OrderNetworkPairs(std::span<Option> options, IpVersion preferred) {
  for (size_t index = 0; index + 1 < options.size(); ++index) {
    Option& left = options[index];
    Option& right = options[index + 1];
    if (left.ipVersion == IpVersion::Other || right.ipVersion == IpVersion::Other)
      continue;
    if (left.ipVersion != preferred && right.ipVersion == preferred)
      std::swap(left, right);
    ++index;
  }
}

void MovePreferredDiskToFront(std::span<Option> options) {
  using enum BootTypeCode;
  for (const BootTypeCode code :
       {UefiInternalDisk, UefiSecondDisk, UefiHardDisk, LegacyInternalDisk, LegacySecondDisk}) {
    const auto disk = std::ranges::find(options, code, &Option::code);
    if (disk != options.end()) {
      Move(options, disk - options.begin(), 0);
      return;
    }
  }
}

}  // namespace qyx::boot_order
