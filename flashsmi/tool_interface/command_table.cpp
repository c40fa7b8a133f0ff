#include "flashsmi/tool_interface/command_table.h"

namespace qyx::tool_interface {

EFI_STATUS RegisterCommandTable(CommandChains& chains, std::span<const ToolHandlerRow> table) {
  for (const ToolHandlerRow& row : table) {
    const PriorityRow& listed = *row.listed;
    const EFI_STATUS status = chains.RegisterCommand(listed.command, row.handler, listed.priority);
    // A chain that lacks a link would skip a check or a step, and still report success.
    if (Failed(status) && status != EFI_UNSUPPORTED)
      return status;
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::tool_interface
