// ToolInterfaceSmm: serves the flash tools' software SMI. See docs/flash-tool-interface.md.
#pragma once

#include "flashsmi/tool_interface/context.h"

namespace qyx::tool_interface {

class Authentication;
class FinishPreparation;

class ToolInterface : public ToolSmiProtocol {
 public:
  ToolInterface(const Settings& settings, OemServices& oem);

  EFI_STATUS Start();

 private:
  EFI_STATUS StartLibraries() const;
  EFI_STATUS StartCommands();

  EFI_STATUS ToolSmiDispatcher();
  // Both services may be installed after this driver, and stay once they are there.
  bool IsServing() { return !refusesCalls_ && (hasServices_ || FindServices()); }
  bool FindServices();
  [[gnu::always_inline]] ToolStatus Serve(ToolCommand command, CommandChains::Chain chain);
  // Inline in both of its callers, because every call runs a chain.
  [[gnu::always_inline]] size_t Run(ToolCommand command, CommandChains::Chain chain, uint8_t low,
                                    uint8_t high);
  void OnExitBootServices() { refusesCalls_ = true; }
  // Out of line, so that the walk along the other chains does not keep the context at hand.
  [[gnu::noinline]] EFI_STATUS RestoreQuery();

  // The members of the protocol.
  EFI_STATUS Register(ToolCommand command, ToolHandler handler, uint8_t priority);
  EFI_STATUS Unregister(ToolCommand command, uint8_t low, uint8_t high);
  size_t Execute(ToolCommand command) { return ExecuteRange(command, 0, UINT8_MAX); }
  size_t ExecuteRange(ToolCommand command, uint8_t low, uint8_t high) {
    return Run(command, context_.chains.Find(command), low, high);
  }
  uint32_t ReadRegister(EFI_SMM_SAVE_STATE_REGISTER name);
  EFI_STATUS WriteRegister(EFI_SMM_SAVE_STATE_REGISTER name, uint32_t value);
  BOOLEAN TouchesSmram(uint64_t address, uint64_t size) const;
  template <ToolBuffer ToolSmiContext::* Buffer>
  BOOLEAN IsInBuffer(uint64_t address, uint64_t size) const;
  template <ToolBuffer ToolSmiContext::* Buffer>
  EFI_STATUS GetBuffer(uint64_t* address, uint64_t* size) const;

  ToolSmiContext context_;
  Authentication* authentication_ = nullptr;
  FinishPreparation* finish_ = nullptr;
  SoftwareSmi smi_;
  SmmProtocolNotify exitBootServices_;
  bool hasVariableService_ = false;
  bool hasServices_ = false;  // Both the variable service and the flash.
  bool refusesCalls_ = false;
};

}  // namespace qyx::tool_interface
