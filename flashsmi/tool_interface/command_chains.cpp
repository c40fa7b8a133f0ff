#include "flashsmi/tool_interface/command_chains.h"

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

EFI_STATUS CommandChains::ToolCommandRecord::Insert(Owned<HeldHandlerEntry> entry) {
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
                                          uint8_t priority, void* object,
                                          EFI_STATUS (*method)(void*)) {
  if (!IsCommandEnabled(groups_, command))
    return EFI_UNSUPPORTED;
  if (handler == nullptr)
    return EFI_INVALID_PARAMETER;
  auto entry = TRY(Make<HeldHandlerEntry>());
  entry->signature = ToolHandlerEntry::ExpectedSignature;
  entry->handler = handler;
  entry->priority = priority;
  entry->object = object;
  entry->method = method;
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

}  // namespace qyx::tool_interface
