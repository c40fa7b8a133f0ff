#include "library/variable/variable.h"

#include "include/secure_variable.h"
#include "library/flash_map/flash_map.h"
#include "library/variable/runtime_pointer.h"
#include "library/variable/smi_request.h"
#include "platform/hardware/io.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

// Of the UINT16 header length in a firmware volume header.
constexpr size_t VolumeHeaderLengthOffset = 48;

struct VariableLibrary {
  explicit VariableLibrary(const VariableSettings& settings) : settings(settings) {}

  EFI_STATUS Start() {
    TRY(FdmLibConstructor());
    TRY(LocateRegions());
    if (InSmm())
      return EFI_SUCCESS;
    TRY(RuntimePointerLibConstructor());
    runtimeServices.value = &RuntimeServices();
    runtimeServices.Register();
    factoryCopyAddress.Register();
    storeHeaderAddress.Register();
    return exitBootServices.CreateInGroup(EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, TPL_CALLBACK,
                                          [this] { atRuntime = true; });
  }

  EFI_STATUS LocateRegions() {
    const AddressRange factory = FdmFindRegionById(FactoryCopyRegion, FactoryStoresId).ValueOr({});
    factoryCopyAddress.value = factory.base;
    factoryCopySize = factory.size;

    const AddressRange volume = TRY(FdmGetRegion(VariableStoreRegion));
    if (!FitsIn(VolumeHeaderLengthOffset, sizeof(uint16_t), volume.size))
      return EFI_NOT_FOUND;
    storeHeaderAddress.value =
        volume.base + ReadMmioRecord<uint16_t>(volume.base + VolumeHeaderLengthOffset);
    return EFI_SUCCESS;
  }

  Result<EFI_SMM_VARIABLE_PROTOCOL> Services() const {
    if (InSmm())
      return VariableServices();
    const EFI_RUNTIME_SERVICES& runtime = *runtimeServices.value;
    return EFI_SMM_VARIABLE_PROTOCOL{runtime.GetVariable, runtime.GetNextVariableName,
                                     runtime.SetVariable, runtime.QueryVariableInfo};
  }

  VariableSettings settings;
  RuntimePointer<EFI_RUNTIME_SERVICES*> runtimeServices;
  RuntimePointer<uint64_t> factoryCopyAddress;
  uint64_t factoryCopySize = 0;
  RuntimePointer<uint64_t> storeHeaderAddress;
  Event exitBootServices;
  bool atRuntime = false;
};

const VariableLibrary& Library() { return ImageState<VariableLibrary>(); }

bool HasSmiWritePath() {
  return !InSmm() && IsProtocolInstalled(EFI_SMM_VARIABLE_PROTOCOL::Guid) &&
         IsProtocolInstalled(VariableLockProtocolGuid);
}

}  // namespace

EFI_STATUS VarLibConstructor(const VariableSettings& settings) {
  return StartOnce<VariableLibrary>(settings);
}

EFI_STATUS VarLibGetVariable(const VariableId& variable, size_t& size, void* data) {
  const auto services = TRY(Library().Services());
  return services.SmmGetVariable(variable.name, &variable.vendor, nullptr, &size, data);
}

EFI_STATUS VarLibGetNextVariableName(size_t& nameSize, char16_t* name, EFI_GUID& guid) {
  return TRY(Library().Services()).SmmGetNextVariableName(&nameSize, name, &guid);
}

EFI_STATUS VarLibSetVariable(const VariableId& variable, uint32_t attributes, ByteSpan data) {
  const auto services = TRY(Library().Services());
  return services.SmmSetVariable(variable.name, &variable.vendor, attributes, data.size(),
                                 data.data());
}

EFI_STATUS VarLibSetVariableViaSmi(const VariableId& variable, uint32_t attributes, ByteSpan data) {
  if (Library().atRuntime)
    return EFI_UNSUPPORTED;
  if (!HasSmiWritePath())
    return VarLibSetVariable(variable, attributes, data);
  if (variable.name == nullptr || (attributes & EFI_VARIABLE_APPEND_WRITE) != 0)
    return EFI_INVALID_PARAMETER;
  const Bytes request = TRY(VarLibBuildSmiRequest(variable, attributes, data));
  return VarLibSendSmiRequest(request, Library().settings.softwareSmiPort);
}

Result<Bytes> VarLibGetVariable2(const VariableId& variable) {
  if (Library().atRuntime)
    return EFI_OUT_OF_RESOURCES;
  return ReadVariable(variable);
}

Bytes VarLibGetVariableBuffer(const VariableId& variable) {
  return VarLibGetVariable2(variable).ValueOr({});
}

void* VarLibAllocateZeroPool(size_t size) {
  return Library().atRuntime ? nullptr : AllocateZeroPool(size);
}

AddressRange VarLibFactoryCopyRegion() {
  return {Library().factoryCopyAddress.value, Library().factoryCopySize};
}

uint64_t VarLibStoreHeaderAddress() { return Library().storeHeaderAddress.value; }

}  // namespace qyx
