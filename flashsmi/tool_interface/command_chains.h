// The handlers of every command, each command's in a chain by descending priority.
#pragma once

#include "flashsmi/tool_interface/settings.h"
#include "include/tool_smi.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/vector.h"

namespace qyx::tool_interface {

bool IsCommandEnabled(const CommandGroups& groups, ToolCommand command);

class CommandChains {
 public:
  struct Link {
    LIST_ENTRY* chain;
    ToolHandlerEntry* entry;
  };

  explicit CommandChains(const CommandGroups& groups) : groups_(groups) {}

  // As the members of `ToolSmiProtocol`.
  EFI_STATUS RegisterCommand(ToolCommand command, ToolHandler handler, uint8_t priority);
  EFI_STATUS UnregisterCommand(ToolCommand command, uint8_t low, uint8_t high);

  bool HasHandlers(ToolCommand command) const { return Find(command) != nullptr; }

  // The handler with the highest priority from `low` to `high`. A walk asks anew for every step, so
  // that a handler may change the chain that it runs in.
  std::optional<Link> First(ToolCommand command, int low, int high) const;

 private:
  struct ToolCommandRecord : Pinned {
    explicit ToolCommandRecord(ToolCommand command);
    ~ToolCommandRecord();

    EFI_STATUS Insert(Owned<ToolHandlerEntry> entry);
    void Remove(uint8_t low, uint8_t high);

    ToolCommand command;
    LIST_ENTRY chain;
  };

  ToolCommandRecord* Find(ToolCommand command) const;

  CommandGroups groups_;
  Vector<Owned<ToolCommandRecord>> records_;  // No chain is empty.
};

}  // namespace qyx::tool_interface
