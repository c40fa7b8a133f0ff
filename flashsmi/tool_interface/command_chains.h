// The handlers of every command, each command's in a chain by descending priority.
#pragma once

#include <array>

#include "flashsmi/tool_interface/settings.h"
#include "include/tool_smi.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/memory.h"

namespace qyx::tool_interface {

class CommandChains {
  struct ToolCommandRecord;

 public:
  // A command's handlers; null for a command that has none.
  using Chain = ToolCommandRecord*;

  // A handler of a walk along a chain.
  struct Link {
    LIST_ENTRY* chain;
    ToolHandlerEntry* entry;
    uint8_t priority;
    uint32_t generation;  // Of the chains when it was found.
  };

  explicit CommandChains(const CommandGroups& groups) : groups_(groups) {}

  // As the members of `ToolSmiProtocol`.
  EFI_STATUS RegisterCommand(ToolCommand command, ToolHandler handler, uint8_t priority);
  EFI_STATUS UnregisterCommand(ToolCommand command, uint8_t low, uint8_t high);

  Chain Find(ToolCommand command) const { return records_[std::to_underlying(command)].get(); }

  // The handler with the highest priority from `low` to `high`.
  std::optional<Link> First(Chain chain, int low, int high) const;
  // The one after `link`, down to `low`. A handler may change the chain that it runs in, and then
  // the chain is searched anew.
  std::optional<Link> Next(ToolCommand command, const Link& link, int low) const;

 private:
  struct ToolCommandRecord : Pinned {
    ToolCommandRecord();
    ~ToolCommandRecord();

    EFI_STATUS Insert(Owned<ToolHandlerEntry> entry);
    void Remove(uint8_t low, uint8_t high);

    LIST_ENTRY chain;
  };

  Link LinkTo(LIST_ENTRY& chain, ToolHandlerEntry& entry) const;

  CommandGroups groups_;
  // By command. No chain is empty.
  std::array<Owned<ToolCommandRecord>, UINT8_MAX + 1> records_;
  uint32_t generation_ = 0;
};

}  // namespace qyx::tool_interface
