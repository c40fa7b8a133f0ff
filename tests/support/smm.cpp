#include "tests/support/smm.h"

#include "platform/hardware/cpu.h"
#include "tests/support/service.h"

namespace qyx::test {
namespace {

constexpr size_t DefaultCpuCount = 4;
constexpr size_t AnyCommand = SIZE_MAX;

constexpr std::pair<EFI_SMM_SAVE_STATE_REGISTER, uint64_t SmiRegisters::*> PassedRegisters[] = {
    {EFI_SMM_SAVE_STATE_REGISTER_RAX, &SmiRegisters::rax},
    {EFI_SMM_SAVE_STATE_REGISTER_RBX, &SmiRegisters::rbx},
    {EFI_SMM_SAVE_STATE_REGISTER_RCX, &SmiRegisters::rcx},
    {EFI_SMM_SAVE_STATE_REGISTER_RDX, &SmiRegisters::rdx},
    {EFI_SMM_SAVE_STATE_REGISTER_RSI, &SmiRegisters::rsi},
    {EFI_SMM_SAVE_STATE_REGISTER_RDI, &SmiRegisters::rdi},
};

}  // namespace

void FakeSmm::Publish() {
  SetCpuCount(DefaultCpuCount);
  SERVE(base_, InSmm, Boot, smm);
  SERVE(base_, GetSmstLocation, Boot, smm);
  SERVE(access_, GetCapabilities, Boot, smm);
  SERVE(control_, Trigger, Runtime, smm);
  SERVE(communication_, Communicate, Runtime, smm);
  SERVE(cpu_, ReadSaveState, Smm, smm);
  SERVE(cpu_, WriteSaveState, Smm, smm);
  SERVE(dispatch_, Register, Smm, smm);
  SERVE(dispatch_, UnRegister, Smm, smm);
  dispatch_.MaximumSwiValue = UINT8_MAX;
  SERVE_AS(variable_, SmmGetVariable, Smm, 0, variables, GetVariable);
  SERVE_AS(variable_, SmmGetNextVariableName, Smm, 0, variables, GetNextVariableName);
  SERVE_AS(variable_, SmmSetVariable, Smm, 0, variables, SetVariable);
  SERVE_AS(variable_, SmmQueryVariableInfo, Smm, 0, variables, QueryVariableInfo);

  TestBed& bed = Bed();
  bed.protocols.Install(base_);
  bed.protocols.Install(access_);
  bed.protocols.Install(control_);
  bed.protocols.Install(communication_);
  bed.smmProtocols.Install(cpu_);
  bed.smmProtocols.Install(dispatch_);
  bed.smmProtocols.Install(variable_);
}

void FakeSmm::SetCpuCount(size_t count) {
  cpus.resize(count);
  Bed().tables.smm.NumberOfCpus = count;
  FakeTables::UpdateCrc(Bed().tables.smm.Hdr);
}

void FakeSmm::SetRegisters(size_t cpu, const SmiRegisters& registers) {
  for (const auto& [name, member] : PassedRegisters)
    cpus.at(cpu)[name] = registers.*member;
}

void FakeSmm::DispatchSoftwareSmi(SmiRegisters& registers, uint8_t dataPort, size_t cpu) {
  if (Bed().InSmi()) {
    ReportViolation("an SMI is raised inside an SMI");
    return;
  }
  const auto command = static_cast<uint8_t>(registers.rax);
  raised.push_back(command);
  // The processor moves on afterwards: the next SMI must not find these registers again.
  const ScopedValue state{cpus.at(cpu), cpus.at(cpu)};
  SetRegisters(cpu, registers);

  lastStatus = Bed().RunInSmi([&] {
    (void)SmiManage(nullptr, nullptr, nullptr, nullptr);
    const auto found = softwareHandlers_.find(command);
    if (found == softwareHandlers_.end())
      return EFI_NOT_FOUND;
    const EFI_SMM_SW_REGISTER_CONTEXT registered{command};
    EFI_SMM_SW_CONTEXT context{cpu, command, dataPort};
    size_t size = sizeof(context);
    return found->second.function(found->second.handle, &registered, &context, &size);
  });
  for (const auto& [name, member] : PassedRegisters)
    registers.*member = cpus[cpu][name];
}

EFI_STATUS FakeSmm::SmmStartupThisAp(EFI_AP_PROCEDURE procedure, size_t cpu, void* argument) {
  if (!procedure || cpu >= cpus.size() || cpu == Bed().tables.smm.CurrentlyExecutingCpu)
    return EFI_INVALID_PARAMETER;
  const ScopedValue processor{Bed().hardware.currentCpu, cpu};
  procedure(argument);
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmm::SmiManage(const EFI_GUID* type, const void* context, void* buffer,
                              size_t* size) {
  const std::optional<EFI_GUID> wanted = type ? std::optional{*type} : std::nullopt;
  EFI_STATUS outcome = EFI_NOT_FOUND;
  // A copy, because a handler may register or unregister.
  for (const Handler& handler : std::vector{handlers_}) {
    if (handler.type != wanted ||
        std::ranges::count(handlers_, handler.handle, &Handler::handle) == 0)
      continue;
    const EFI_STATUS status = handler.function(handler.handle, context, buffer, size);
    if (type && (status == EFI_SUCCESS || status == EFI_INTERRUPT_PENDING))
      return status;
    if (outcome != EFI_SUCCESS)
      outcome = status == EFI_SUCCESS || status == EFI_WARN_INTERRUPT_SOURCE_QUIESCED ? EFI_SUCCESS
                                                                                      : status;
  }
  return outcome;
}

EFI_STATUS FakeSmm::SmiHandlerRegister(EFI_SMM_HANDLER_ENTRY_POINT2 function, const EFI_GUID* type,
                                       EFI_HANDLE* handle) {
  if (!function || !handle)
    return EFI_INVALID_PARAMETER;
  *handle = NewHandle();
  handlers_.push_back({*handle, function, type ? std::optional{*type} : std::nullopt});
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmm::SmiHandlerUnRegister(EFI_HANDLE handle) {
  const size_t removed =
      std::erase_if(handlers_, [&](const Handler& handler) { return handler.handle == handle; });
  return removed != 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS FakeSmm::Register(const EFI_SMM_SW_DISPATCH2_PROTOCOL*,
                             EFI_SMM_HANDLER_ENTRY_POINT2 function,
                             EFI_SMM_SW_REGISTER_CONTEXT* context, EFI_HANDLE* handle) {
  if (!function || !context || !handle)
    return EFI_INVALID_PARAMETER;
  size_t& command = context->SwSmiInputValue;
  if (command == AnyCommand) {
    command = 1;
    while (softwareHandlers_.contains(command))
      ++command;
  }
  if (command > dispatch_.MaximumSwiValue || softwareHandlers_.contains(command))
    return EFI_INVALID_PARAMETER;
  *handle = NewHandle();
  softwareHandlers_[command] = {*handle, function};
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmm::UnRegister(const EFI_SMM_SW_DISPATCH2_PROTOCOL*, EFI_HANDLE handle) {
  const size_t removed = std::erase_if(
      softwareHandlers_, [&](const auto& entry) { return entry.second.handle == handle; });
  return removed != 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS FakeSmm::CheckSaveStateAccess(size_t width, EFI_SMM_SAVE_STATE_REGISTER name,
                                         size_t cpu) const {
  if (cpu >= cpus.size() || !std::has_single_bit(width) || width > sizeof(uint64_t))
    return EFI_INVALID_PARAMETER;
  // Not every processor records the I/O instruction, so no driver may count on it.
  return name == EFI_SMM_SAVE_STATE_REGISTER_IO ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS FakeSmm::ReadSaveState(const EFI_SMM_CPU_PROTOCOL*, size_t width,
                                  EFI_SMM_SAVE_STATE_REGISTER name, size_t cpu, void* buffer) {
  TRY(CheckSaveStateAccess(width, name, cpu));
  std::memcpy(buffer, &cpus[cpu][name], width);
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmm::WriteSaveState(const EFI_SMM_CPU_PROTOCOL*, size_t width,
                                   EFI_SMM_SAVE_STATE_REGISTER name, size_t cpu,
                                   const void* buffer) {
  TRY(CheckSaveStateAccess(width, name, cpu));
  std::memcpy(&cpus[cpu][name], buffer, width);
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmm::InSmm(const EFI_SMM_BASE2_PROTOCOL*, BOOLEAN* inSmram) {
  *inSmram = qyx::InSmm();
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmm::GetSmstLocation(const EFI_SMM_BASE2_PROTOCOL*, EFI_SMM_SYSTEM_TABLE2** table) {
  if (!qyx::InSmm())
    return EFI_UNSUPPORTED;
  *table = &Bed().tables.smm;
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmm::GetCapabilities(const EFI_SMM_ACCESS2_PROTOCOL*, size_t* size,
                                    EFI_SMRAM_DESCRIPTOR* map) {
  const std::span<uint8_t> smram = FakeMemory::Smram();
  const EFI_SMRAM_DESCRIPTOR region{AddressOf(smram), AddressOf(smram), smram.size(),
                                    EFI_SMRAM_CLOSED | EFI_CACHEABLE};
  return CopyOut(BlobOf(region), size, map);
}

EFI_STATUS FakeSmm::Trigger(const EFI_SMM_CONTROL2_PROTOCOL*, uint8_t* command, uint8_t* data,
                            BOOLEAN periodic, size_t) {
  if (periodic)
    return EFI_INVALID_PARAMETER;
  backend::WritePort(SoftwareSmiPort + 1, 1, data ? *data : 0);
  backend::WritePort(SoftwareSmiPort, 1, command ? *command : 0);
  return EFI_SUCCESS;
}

EFI_STATUS FakeSmm::Communicate(const EFI_SMM_COMMUNICATION_PROTOCOL*, void* buffer, size_t* size) {
  auto* header = static_cast<EFI_SMM_COMMUNICATE_HEADER*>(buffer);
  if (!header || (size && *size < sizeof(*header)))
    return EFI_INVALID_PARAMETER;
  if (Bed().memory.IsSmram(buffer))
    return EFI_ACCESS_DENIED;
  size_t length = size ? *size - sizeof(*header) : header->MessageLength;
  const EFI_STATUS status =
      Bed().RunInSmi([&] { return SmiManage(&header->HeaderGuid, nullptr, header + 1, &length); });
  if (size)
    *size = length + sizeof(*header);
  return status == EFI_SUCCESS ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace qyx::test
