#include "flashsmi/tool_interface/command_table.h"

namespace qyx::tool_interface {

EFI_STATUS RegisterCommandTable(CommandChains& chains, std::span<const ToolHandlerRow> table,
                                void* topic) {
  for (const ToolHandlerRow& row : table) {
    const EFI_STATUS status =
        chains.RegisterCommand(row.command, row.function, row.priority, topic);
    // A chain that lacks a link would skip a check or a step, and still report success.
    if (Failed(status) && status != EFI_UNSUPPORTED)
      return status;
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::tool_interface
