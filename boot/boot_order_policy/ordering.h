// The rules of order, on options that have been classified.
#pragma once

#include "boot/boot_order_policy/classifier.h"

namespace qyx::boot_order {

// Moves the option at the head of the legacy group behind the last one of its own position, or else
// behind the last one that goes before it. EFI_OUT_OF_RESOURCES if it meets an unreadable option.
EFI_STATUS PlaceHeadOfLegacyGroup(std::span<Option> options, BootTypeCode code, OrderTable table,
                                  FirstGroup first);

// The index for a new option among the UEFI ones. There must be some option.
size_t InsertPositionOf(std::span<const Option> options, BootTypeCode code, OrderTable table,
                        FirstGroup first);

// Options of one kind keep their order, as do those that the table lacks, which go last.
void SortByTable(std::span<Option> options, OrderTable table);

// Only within pairs of neighbours.
void OrderNetworkPairs(std::span<Option> options, IpVersion preferred);

void MovePreferredDiskToFront(std::span<Option> options);

}  // namespace qyx::boot_order
