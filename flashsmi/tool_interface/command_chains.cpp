#include "flashsmi/tool_interface/command_chains.h"

#include "platform/runtime/list.h"

namespace qyx::tool_interface {
namespace {

struct GroupRange {
  uint8_t first;
  uint8_t last;
  bool CommandGroups::* enabled;
};

constexpr GroupRange GroupRanges[] = {
    {0x00, 0x01, &CommandGroups::variables},
    {0x02, 0x04, &CommandGroups::range02To04},
    {0x05, 0x05, &CommandGroups::variables},
    {0x10, 0x1F, &CommandGroups::flash},
    {0x20, 0x22, &CommandGroups::ec},
    {0x30, 0x31, &CommandGroups::range30To31},
    {0x48, 0x51, &CommandGroups::commonData},
    {0x80, 0x82, &CommandGroups::authentication},
    {0x84, 0x84, &CommandGroups::authentication},
};

ListOf<ToolHandlerEntry> EntriesOf(const LIST_ENTRY& chain) {
  return {chain, &ToolHandlerEntry::link};
}

bool IsCommandEnabled(const CommandGroups& groups, ToolCommand command) {
  const uint8_t number = std::to_underlying(command);
  for (const GroupRange& range : GroupRanges) {
    if (number >= range.first && number <= range.last)
      return groups.*range.enabled;
  }
  return true;
}

}  // namespace

CommandChains::ToolCommandRecord::ToolCommandRecord() { InitializeList(chain); }

CommandChains::ToolCommandRecord::~ToolCommandRecord() { Remove(0, UINT8_MAX); }

EFI_STATUS CommandChains::ToolCommandRecord::Insert(Owned<ToolHandlerEntry> entry) {
  LIST_ENTRY* before = &chain;
  for (ToolHandlerEntry& other : EntriesOf(chain)) {
    if (other.priority == entry->priority)
      return EFI_ALREADY_STARTED;
    if (other.priority > entry->priority)
      before = &other.link;
  }
  InsertAfter(*before, entry.release()->link);
  return EFI_SUCCESS;
}

void CommandChains::ToolCommandRecord::Remove(uint8_t low, uint8_t high) {
  for (ToolHandlerEntry& entry : EntriesOf(chain)) {
    if (entry.priority >= low && entry.priority <= high) {
      RemoveFromList(entry.link);
      FreePool(&entry);
    }
  }
}

EFI_STATUS CommandChains::RegisterCommand(ToolCommand command, ToolHandler handler,
                                          uint8_t priority) {
  if (!IsCommandEnabled(groups_, command))
    return EFI_UNSUPPORTED;
  if (handler == nullptr)
    return EFI_INVALID_PARAMETER;
  auto entry = TRY(Make<ToolHandlerEntry>(ToolHandlerEntry{
      .signature = ToolHandlerEntry::ExpectedSignature, .handler = handler, .priority = priority}));
  auto& record = records_[std::to_underlying(command)];
  if (record == nullptr)
    record = TRY(Make<ToolCommandRecord>());
  TRY(record->Insert(std::move(entry)));
  ++generation_;
  return EFI_SUCCESS;
}

EFI_STATUS CommandChains::UnregisterCommand(ToolCommand command, uint8_t low, uint8_t high) {
  auto& record = records_[std::to_underlying(command)];
  if (record == nullptr)
    return EFI_NOT_FOUND;
  record->Remove(low, high);
  if (IsListEmpty(record->chain))
    record.reset();
  ++generation_;
  return EFI_SUCCESS;
}

std::optional<CommandChains::Link> CommandChains::First(Chain chain, int low, int high) const {
  if (chain == nullptr)
    return std::nullopt;
  for (ToolHandlerEntry& entry : EntriesOf(chain->chain)) {
    if (entry.priority < low)
      break;
    if (entry.priority <= high)
      return LinkTo(chain->chain, entry);
  }
  return std::nullopt;
}

std::optional<CommandChains::Link> CommandChains::Next(ToolCommand command, const Link& link,
                                                       int low) const {
  // Otherwise the entry may be gone.
  if (link.generation != generation_)
    return First(Find(command), low, link.priority - 1);
  LIST_ENTRY* next = link.entry->link.ForwardLink;
  if (next == link.chain)
    return std::nullopt;
  ToolHandlerEntry& entry = RecordOf(*next, &ToolHandlerEntry::link);
  return entry.priority >= low ? std::optional{LinkTo(*link.chain, entry)} : std::nullopt;
}

CommandChains::Link CommandChains::LinkTo(LIST_ENTRY& chain, ToolHandlerEntry& entry) const {
  return {&chain, &entry, entry.priority, generation_};
}

}  // namespace qyx::tool_interface
