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

}  // namespace

bool IsCommandEnabled(const CommandGroups& groups, ToolCommand command) {
  const uint8_t number = std::to_underlying(command);
  for (const GroupRange& range : GroupRanges) {
    if (number >= range.first && number <= range.last)
      return groups.*range.enabled;
  }
  return true;
}

CommandChains::ToolCommandRecord::ToolCommandRecord(ToolCommand command) : command(command) {
  InitializeList(chain);
}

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
  if (!HasHandlers(command))
    TRY(records_.Append(TRY(Make<ToolCommandRecord>(command))));
  return Find(command)->Insert(std::move(entry));
}

EFI_STATUS CommandChains::UnregisterCommand(ToolCommand command, uint8_t low, uint8_t high) {
  ToolCommandRecord* record = Find(command);
  if (record == nullptr)
    return EFI_NOT_FOUND;
  record->Remove(low, high);
  records_.RemoveIf([](const auto& other) { return IsListEmpty(other->chain); });
  return EFI_SUCCESS;
}

std::optional<CommandChains::Link> CommandChains::First(ToolCommand command, int low,
                                                        int high) const {
  ToolCommandRecord* record = Find(command);
  if (record == nullptr)
    return std::nullopt;
  for (ToolHandlerEntry& entry : EntriesOf(record->chain)) {
    if (entry.priority >= low && entry.priority <= high)
      return Link{&record->chain, &entry};
  }
  return std::nullopt;
}

CommandChains::ToolCommandRecord* CommandChains::Find(ToolCommand command) const {
  for (const auto& record : records_) {
    if (record->command == command)
      return record.get();
  }
  return nullptr;
}

}  // namespace qyx::tool_interface
