// ToolInterfaceSmm: serves the flash tools' software SMI. See docs/flash-tool-interface.md.
#pragma once

#include "flashsmi/tool_interface/context.h"

namespace qyx::tool_interface {

class ToolInterface : public ToolSmiProtocol {
 public:
  ToolInterface(const Settings& settings, OemServices& oem);

  EFI_STATUS Start();

 private:
  EFI_STATUS StartLibraries() const;
  EFI_STATUS StartCommands();

  EFI_STATUS ToolSmiDispatcher();
  bool IsServing();
  ToolStatus Serve(ToolCommand command);
  void OnExitBootServices() { refusesCalls_ = true; }

  // Command 0x83.
  EFI_STATUS ReportCommandBuffer();
  EFI_STATUS ReportImageBuffer();

  // The members of the protocol.
  EFI_STATUS Register(ToolCommand command, ToolHandler handler, uint8_t priority);
  EFI_STATUS Unregister(ToolCommand command, uint8_t low, uint8_t high);
  size_t Execute(ToolCommand command) { return ExecuteRange(command, 0, UINT8_MAX); }
  size_t ExecuteRange(ToolCommand command, uint8_t low, uint8_t high);
  uint32_t ReadRegister(EFI_SMM_SAVE_STATE_REGISTER name) const;
  EFI_STATUS WriteRegister(EFI_SMM_SAVE_STATE_REGISTER name, uint32_t value) const;
  BOOLEAN TouchesSmram(uint64_t address, uint64_t size) const;
  template <ToolBuffer ToolSmiContext::* Buffer>
  BOOLEAN IsInBuffer(uint64_t address, uint64_t size) const;
  template <ToolBuffer ToolSmiContext::* Buffer>
  EFI_STATUS GetBuffer(uint64_t* address, uint64_t* size) const;

  ToolSmiContext context_;
  SoftwareSmi smi_;
  SmmProtocolNotify exitBootServices_;
  bool hasVariableService_ = false;
  bool refusesCalls_ = false;
};

}  // namespace qyx::tool_interface
