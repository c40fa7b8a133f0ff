// Calls of `FlashChipsetServicesProtocol`, any member of which may be absent.
#pragma once

#include "include/flash_chipset_services.h"
#include "platform/runtime/bits.h"
#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {

using Chipset = FlashChipsetServicesProtocol;

// Null without the protocol, and for a member that its table is too short for.
template <typename Function>
Function* FindChipsetMember(Function* Chipset::* member) {
  const Chipset* chipset = FindProtocol<Chipset>();
  if (chipset == nullptr)
    return nullptr;
  const uint64_t offset = AddressOf(&(chipset->*member)) - AddressOf(chipset);
  return FitsIn(offset, sizeof(Function*), chipset->Size) ? chipset->*member : nullptr;
}

// An absent member has nothing to do, and succeeds.
EFI_STATUS RunChipsetStep(auto member, auto... arguments) {
  const auto function = FindChipsetMember(member);
  return function != nullptr ? function(arguments...) : EFI_SUCCESS;
}

// An absent member answers EFI_UNSUPPORTED.
EFI_STATUS AskChipset(auto member, auto... arguments) {
  const auto function = FindChipsetMember(member);
  return function != nullptr ? function(arguments...) : EFI_UNSUPPORTED;
}

}  // namespace qyx::tool_interface
