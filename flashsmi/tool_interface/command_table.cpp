#include "flashsmi/tool_interface/command_table.h"

namespace qyx::tool_interface {

size_t EFIAPI CallHeld(LIST_ENTRY*, ToolHandlerEntry* entry) {
  const HeldHandlerEntry& held = HeldHandlerEntry::Of(*entry);
  return HandlerResultOf(held.method(held.object));
}

EFI_STATUS RegisterCommandTable(CommandChains& chains, std::span<const ToolHandlerRow> table,
                                void* topic) {
  for (const ToolHandlerRow& row : table) {
    const EFI_STATUS status =
        row.isOwnHandler
            ? chains.RegisterCommand(row.command, row.handler, row.priority, topic)
            : chains.RegisterCommand(row.command, &CallHeld, row.priority, topic, row.method);
    // A chain that lacks a link would skip a check or a step, and still report success.
    if (Failed(status) && status != EFI_UNSUPPORTED)
      return status;
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::tool_interface
