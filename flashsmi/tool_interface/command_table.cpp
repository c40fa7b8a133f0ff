#include "flashsmi/tool_interface/command_table.h"

namespace qyx::tool_interface {

EFI_STATUS RegisterCommandTable(CommandChains& chains, std::span<const ToolHandlerRow> table,
                                const char* topicTag, void* topic) {
  for (const ToolHandlerRow& row : table) {
    // A method of another topic would be called on the wrong object.
    if (row.handler.topic != topicTag)
      return EFI_INVALID_PARAMETER;
    const PriorityRow& listed = *row.listed;
    const EFI_STATUS status =
        chains.RegisterCommand(listed.command, row.handler.function, listed.priority, topic);
    // A chain that lacks a link would skip a check or a step, and still report success.
    if (Failed(status) && status != EFI_UNSUPPORTED)
      return status;
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::tool_interface
