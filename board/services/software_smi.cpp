#include "board/services/software_smi.h"

#include "board/backend/emulator.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/instructions.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {
namespace {

constexpr uint16_t DataPort = 0xB3;
constexpr size_t AnyValue = SIZE_MAX;

// The host firmware and the emulator use the values below this one themselves.
constexpr size_t FirstFreeValue = 5;

// The port keeps its value, so a processor that joins one SMI late and thereby starts another would
// have the command run twice. Writing the port raises an SMI, unless that is turned off meanwhile.
uint8_t TakeCommand() {
  constexpr uint16_t SmiEnable = emulator::PowerManagementBase + 0x30;
  constexpr uint32_t CommandPortRaisesSmi = Bit(5);
  const auto command = static_cast<uint8_t>(instructions::In(SoftwareSmiPort, 1));
  if (command != 0) {
    const uint32_t enabled = instructions::In(SmiEnable, 4);
    instructions::Out(SmiEnable, 4, enabled & ~CommandPortRaisesSmi);
    instructions::Out(SoftwareSmiPort, 1, 0);
    instructions::Out(SmiEnable, 4, enabled);
  }
  return command;
}

}  // namespace

SoftwareSmiDispatcher::SoftwareSmiDispatcher()
    : EFI_SMM_SW_DISPATCH2_PROTOCOL{.Register = Thunk<&SoftwareSmiDispatcher::Register>,
                                    .UnRegister = Thunk<&SoftwareSmiDispatcher::UnRegister>,
                                    .MaximumSwiValue = UINT8_MAX} {}

EFI_STATUS SoftwareSmiDispatcher::Start() {
  cpu_ = TRY(LocateProtocol<EFI_SMM_CPU_PROTOCOL>());
  EFI_HANDLE root = nullptr;
  TRY(SmmServices().SmiHandlerRegister(StateThunk<&SoftwareSmiDispatcher::OnSmi>, nullptr, &root));
  return InstallProtocol<EFI_SMM_SW_DISPATCH2_PROTOCOL>(*this);
}

EFI_STATUS SoftwareSmiDispatcher::Register(EFI_SMM_HANDLER_ENTRY_POINT2 handler,
                                           EFI_SMM_SW_REGISTER_CONTEXT* context,
                                           EFI_HANDLE* handle) {
  if (handler == nullptr || context == nullptr || handle == nullptr)
    return EFI_INVALID_PARAMETER;
  if (context->SwSmiInputValue == AnyValue)
    context->SwSmiInputValue = TRY(FindFreeValue());

  const size_t value = context->SwSmiInputValue;
  if (value < FirstFreeValue || value >= slots_.size() || slots_[value].handler != nullptr)
    return EFI_INVALID_PARAMETER;
  slots_[value] = {handler, *context};
  *handle = reinterpret_cast<EFI_HANDLE>(&slots_[value]);
  return EFI_SUCCESS;
}

EFI_STATUS SoftwareSmiDispatcher::UnRegister(EFI_HANDLE handle) {
  for (Slot& slot : slots_) {
    if (slot.handler != nullptr && reinterpret_cast<EFI_HANDLE>(&slot) == handle) {
      slot = {};
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS SoftwareSmiDispatcher::OnSmi(EFI_HANDLE, const void*, void*, size_t*) {
  const uint8_t command = TakeCommand();
  Slot& slot = slots_[command];
  if (slot.handler == nullptr)
    return EFI_WARN_INTERRUPT_SOURCE_QUIESCED;

  EFI_SMM_SW_CONTEXT source{.SwSmiCpuIndex = FindCaller(command),
                            .CommandPort = command,
                            .DataPort = static_cast<uint8_t>(instructions::In(DataPort, 1))};
  size_t size = sizeof source;
  (void)slot.handler(reinterpret_cast<EFI_HANDLE>(&slot), &slot.context, &source, &size);
  return EFI_WARN_INTERRUPT_SOURCE_QUIESCED;
}

Result<size_t> SoftwareSmiDispatcher::FindFreeValue() const {
  for (size_t value = FirstFreeValue; value < slots_.size(); ++value) {
    if (slots_[value].handler == nullptr)
      return value;
  }
  return EFI_OUT_OF_RESOURCES;
}

// The emulator's save state has no record of the port write, but the caller still holds it in AL.
size_t SoftwareSmiDispatcher::FindCaller(uint8_t value) const {
  for (size_t index = 0; index < SmmServices().NumberOfCpus; ++index) {
    uint32_t eax = 0;
    const EFI_STATUS status =
        cpu_->ReadSaveState(cpu_, sizeof eax, EFI_SMM_SAVE_STATE_REGISTER_RAX, index, &eax);
    if (Succeeded(status) && static_cast<uint8_t>(eax) == value)
      return index;
  }
  return SmmServices().CurrentlyExecutingCpu;
}

}  // namespace qyx::board
