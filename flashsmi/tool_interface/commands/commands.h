// The topics of commands, one in each file of this folder. Starting one registers its handlers.
#pragma once

#include "flashsmi/tool_interface/context.h"
#include "library/firmware_info/update_progress.h"

namespace qyx::tool_interface {

EFI_STATUS StartVariableCommands(ToolSmiContext& context);     // 0x00, 0x01, 0x05
EFI_STATUS StartVersionCommand(ToolSmiContext& context);       // 0x10
EFI_STATUS StartPlatformInfoCommand(ToolSmiContext& context);  // 0x11
EFI_STATUS StartRomMapCommands(ToolSmiContext& context);       // 0x12, 0x1E
EFI_STATUS StartFlashCommands(ToolSmiContext& context);        // 0x13, 0x14, 0x15, 0x1B
EFI_STATUS StartFinishCommand(ToolSmiContext& context);        // 0x16
EFI_STATUS StartTopSwapCommand(ToolSmiContext& context);       // 0x1F
EFI_STATUS StartEcCommands(ToolSmiContext& context);           // 0x20, 0x21
EFI_STATUS StartExtDataCommands(ToolSmiContext& context);      // 0x41, 0x42, 0x47
EFI_STATUS StartSecureFlashCommand(ToolSmiContext& context);   // 0x48
EFI_STATUS StartKeyCopyCommands(ToolSmiContext& context);      // 0x49, 0x4B
EFI_STATUS StartBufferCommand(ToolSmiContext& context);        // 0x83

// The part of command 0x16 that runs before every command, because the tool overwrites the update
// marker long before it finishes. Inline, because every call reads the marker until it is seen.
class FinishPreparation {
 public:
  [[gnu::always_inline]] void Prepare(ToolCommand command) {
    if (!sawUpdateMarker_ && marker_ && IsUpdateMarkerSetAt(*marker_))
      sawUpdateMarker_ = IsUpdateDue();
    if (command == ToolCommand::Finish)
      PrepareFinish();
  }

 protected:
  ~FinishPreparation() = default;

  // Whether an update of the firmware's own is under way, now that the marker is set.
  virtual bool IsUpdateDue() = 0;
  virtual void PrepareFinish() = 0;

  std::optional<uint64_t> marker_;  // Where the update marker lies.
  bool sawUpdateMarker_ = false;
};

// Once `StartFinishCommand` has succeeded.
FinishPreparation& GetFinishPreparation(ToolSmiContext& context);

// Puts the saved query of command 0x41 back at the caller's ECX.
EFI_STATUS RestoreExtDataInput(ToolSmiContext& context);

// The data of `ExtendedInfoType::TopSwapLayout`; EFI_UNSUPPORTED where there is no top swap.
Result<Bytes> DescribeTopSwap(ToolSmiContext& context);
// The tool has been given those data. Only from then on may it swap.
void OnTopSwapReported(ToolSmiContext& context);

}  // namespace qyx::tool_interface
