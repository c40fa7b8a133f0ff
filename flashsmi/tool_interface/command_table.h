// How the built-in handlers get into their chains. Each topic has a table of named handlers, and
// one list gives every name its priority.
#pragma once

#include <span>

#include "flashsmi/tool_interface/command_chains.h"
#include "flashsmi/tool_interface/tool_status.h"
#include "platform/runtime/thunk.h"

namespace qyx::tool_interface {

// "S", the command in hexadecimal, the owner ("Kn" this driver, "Cs" the chipset, "Oem"), a title.
using HandlerName = char[20];

struct ToolHandlerRow {
  ToolCommand command;
  HandlerName name;
  ToolHandler handler;
};

// A handler that calls an `EFI_STATUS ()` method of an image state.
template <auto Method>
size_t EFIAPI Handler(LIST_ENTRY*, ToolHandlerEntry*) {
  return HandlerResultOf((ImageState<detail::Owner<Method>>().*Method)());
}

// Passes over the rows that the priority list lacks, and those whose group is off.
EFI_STATUS RegisterCommandTable(CommandChains& chains, std::span<const ToolHandlerRow> table);

}  // namespace qyx::tool_interface
