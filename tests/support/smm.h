// The SMM core and the protocols around it: dispatch, save state, SMRAM map, communication.
#pragma once

#include <map>
#include <optional>

#include "platform/hardware/backend.h"
#include "platform/uefi/smm.h"
#include "tests/support/blob.h"

namespace qyx::test {

class FakeSmm {
 public:
  using SaveState = std::map<EFI_SMM_SAVE_STATE_REGISTER, uint64_t>;

  void Publish();

  // Four to begin with. A processor that did not raise the SMI shows what is set here, else zeros.
  void SetCpuCount(size_t count);
  void SetRegisters(size_t cpu, const SmiRegisters& registers);
  std::vector<SaveState> cpus;

  bool HasSoftwareHandler(uint8_t command) const { return softwareHandlers_.contains(command); }
  // The command of every software SMI so far, and what the handler of the last one returned:
  // EFI_NOT_FOUND if there was none.
  std::vector<uint8_t> raised;
  EFI_STATUS lastStatus = EFI_NOT_STARTED;

  // Runs the root handlers and the handler of the command in AL. Tests use TestBed::RaiseSmi.
  void DispatchSoftwareSmi(SmiRegisters& registers, uint8_t dataPort, size_t cpu);

  // The services themselves.
  EFI_STATUS SmmStartupThisAp(EFI_AP_PROCEDURE procedure, size_t cpu, void* argument);
  EFI_STATUS SmiManage(const EFI_GUID* type, const void* context, void* buffer, size_t* size);
  EFI_STATUS SmiHandlerRegister(EFI_SMM_HANDLER_ENTRY_POINT2 function, const EFI_GUID* type,
                                EFI_HANDLE* handle);
  EFI_STATUS SmiHandlerUnRegister(EFI_HANDLE handle);
  EFI_STATUS Register(const EFI_SMM_SW_DISPATCH2_PROTOCOL*, EFI_SMM_HANDLER_ENTRY_POINT2 function,
                      EFI_SMM_SW_REGISTER_CONTEXT* context, EFI_HANDLE* handle);
  EFI_STATUS UnRegister(const EFI_SMM_SW_DISPATCH2_PROTOCOL*, EFI_HANDLE handle);
  EFI_STATUS ReadSaveState(const EFI_SMM_CPU_PROTOCOL*, size_t width,
                           EFI_SMM_SAVE_STATE_REGISTER name, size_t cpu, void* buffer);
  EFI_STATUS WriteSaveState(const EFI_SMM_CPU_PROTOCOL*, size_t width,
                            EFI_SMM_SAVE_STATE_REGISTER name, size_t cpu, const void* buffer);
  EFI_STATUS InSmm(const EFI_SMM_BASE2_PROTOCOL*, BOOLEAN* inSmram);
  EFI_STATUS GetSmstLocation(const EFI_SMM_BASE2_PROTOCOL*, EFI_SMM_SYSTEM_TABLE2** table);
  EFI_STATUS GetCapabilities(const EFI_SMM_ACCESS2_PROTOCOL*, size_t* size,
                             EFI_SMRAM_DESCRIPTOR* map);
  EFI_STATUS Trigger(const EFI_SMM_CONTROL2_PROTOCOL*, uint8_t* command, uint8_t* data,
                     BOOLEAN periodic, size_t interval);
  EFI_STATUS Communicate(const EFI_SMM_COMMUNICATION_PROTOCOL*, void* buffer, size_t* size);

 private:
  struct Handler {
    EFI_HANDLE handle;
    EFI_SMM_HANDLER_ENTRY_POINT2 function;
    std::optional<EFI_GUID> type;
  };

  EFI_STATUS CheckSaveStateAccess(size_t width, EFI_SMM_SAVE_STATE_REGISTER name, size_t cpu) const;

  std::vector<Handler> handlers_;
  std::map<size_t, Handler> softwareHandlers_;
  EFI_SMM_BASE2_PROTOCOL base_{};
  EFI_SMM_ACCESS2_PROTOCOL access_{};
  EFI_SMM_CONTROL2_PROTOCOL control_{};
  EFI_SMM_COMMUNICATION_PROTOCOL communication_{};
  EFI_SMM_CPU_PROTOCOL cpu_{};
  EFI_SMM_SW_DISPATCH2_PROTOCOL dispatch_{};
  EFI_SMM_VARIABLE_PROTOCOL variable_{};
};

}  // namespace qyx::test
