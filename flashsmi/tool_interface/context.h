// What the commands share. Each topic of commands is an image state that is handed this.
#pragma once

#include "flashsmi/tool_interface/caller.h"
#include "flashsmi/tool_interface/command_table.h"
#include "flashsmi/tool_interface/flash.h"
#include "flashsmi/tool_interface/oem_services.h"
#include "flashsmi/tool_interface/tool_buffer.h"

namespace qyx::tool_interface {

struct ToolSmiContext {
  ToolSmiContext(const Settings& settings, OemServices& oem) : settings(settings), oem(oem) {}

  const Settings settings;
  OemServices& oem;
  SmramMap smram;
  ToolBuffer commandBuffer{smram};
  ToolBuffer imageBuffer{smram};
  Caller caller;
  Flash flash;
  CommandChains chains{settings.groups};

  // Set for good by command 0x48. From then on only the write window may be written.
  bool writesRestricted = false;
};

// The base of a topic, with short names for what every handler uses.
class CommandTopic {
 public:
  explicit CommandTopic(ToolSmiContext& context)
      : context_(context), caller_(context.caller), buffer_(context.commandBuffer) {}

 protected:
  ToolSmiContext& context_;
  Caller& caller_;
  const ToolBuffer& buffer_;
};

}  // namespace qyx::tool_interface
