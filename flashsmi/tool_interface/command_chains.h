// The handlers of every command, each command's in a chain by descending priority.
#pragma once

#include <array>

#include "flashsmi/tool_interface/settings.h"
#include "include/tool_smi.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/list.h"
#include "platform/runtime/memory.h"

namespace qyx::tool_interface {

// Every entry of the chains is one of these, so that a built-in handler finds its object without a
// search. Other drivers see only the `ToolHandlerEntry` at its start.
struct HeldHandlerEntry : ToolHandlerEntry {
  static HeldHandlerEntry& Of(ToolHandlerEntry& entry) {
    return static_cast<HeldHandlerEntry&>(entry);
  }

  void* object = nullptr;
  // What a built-in handler runs on `object`.
  EFI_STATUS (*method)(void* object) = nullptr;
};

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
  EFI_STATUS RegisterCommand(ToolCommand command, ToolHandler handler, uint8_t priority,
                             void* object = nullptr, EFI_STATUS (*method)(void*) = nullptr);
  EFI_STATUS UnregisterCommand(ToolCommand command, uint8_t low, uint8_t high);

  Chain Find(ToolCommand command) const { return records_[std::to_underlying(command)].get(); }

  // Sets `link` to the handler with the highest priority from `low` to `high`, if there is one.
  // Inline, like `Next`, because every call walks a chain.
  [[gnu::always_inline]] bool First(Chain chain, int low, int high, Link& link) const {
    if (chain == nullptr)
      return false;
    for (LIST_ENTRY* at = chain->chain.ForwardLink; at != &chain->chain; at = at->ForwardLink) {
      ToolHandlerEntry& entry = EntryAt(*at);
      if (entry.priority < low)
        return false;
      if (entry.priority <= high) {
        link = {&chain->chain, &entry, entry.priority, generation_};
        return true;
      }
    }
    return false;
  }

  // Moves `link` on to the next handler down to `low`. A handler may change the chain that it runs
  // in, and then the chain is searched anew.
  [[gnu::always_inline]] bool Next(ToolCommand command, Link& link, int low) const {
    // Otherwise the entry may be gone.
    if (link.generation != generation_)
      return First(Find(command), low, link.priority - 1, link);
    LIST_ENTRY* next = link.entry->link.ForwardLink;
    if (next == link.chain)
      return false;
    link.entry = &EntryAt(*next);
    link.priority = link.entry->priority;
    return link.priority >= low;
  }

 private:
  struct ToolCommandRecord : Pinned {
    ToolCommandRecord();
    ~ToolCommandRecord();

    EFI_STATUS Insert(Owned<HeldHandlerEntry> entry);
    void Remove(uint8_t low, uint8_t high);

    LIST_ENTRY chain;
  };

  static ToolHandlerEntry& EntryAt(LIST_ENTRY& link) {
    return RecordOf(link, &ToolHandlerEntry::link);
  }

  CommandGroups groups_;
  // By command. No chain is empty.
  std::array<Owned<ToolCommandRecord>, UINT8_MAX + 1> records_;
  uint32_t generation_ = 0;
};

}  // namespace qyx::tool_interface
