#include "platform/runtime/variable.h"

#include "platform/runtime/protocol.h"

namespace qyx {

Result<EFI_SMM_VARIABLE_PROTOCOL> VariableServices() {
  if (InSmm()) {
    const auto* services = FindProtocol<EFI_SMM_VARIABLE_PROTOCOL>();
    if (services == nullptr)
      return EFI_UNSUPPORTED;
    return *services;
  }
  const EFI_RUNTIME_SERVICES& runtime = RuntimeServices();
  return EFI_SMM_VARIABLE_PROTOCOL{runtime.GetVariable, runtime.GetNextVariableName,
                                   runtime.SetVariable, runtime.QueryVariableInfo};
}

Result<Bytes> ReadVariable(const VariableId& id, uint32_t* attributes) {
  size_t size = 0;
  const EFI_STATUS probe =
      TRY(VariableServices()).SmmGetVariable(id.name, &id.vendor, attributes, &size, nullptr);
  if (probe != EFI_BUFFER_TOO_SMALL)
    TRY(probe);
  Bytes data = TRY(Bytes::WithSize(size));
  data.Truncate(TRY(ReadVariableInto(id, data, attributes)));
  return data;
}

Result<size_t> ReadVariableInto(const VariableId& id, MutableByteSpan buffer,
                                uint32_t* attributes) {
  const auto services = TRY(VariableServices());
  size_t size = buffer.size();
  TRY(services.SmmGetVariable(id.name, &id.vendor, attributes, &size, buffer.data()));
  return size;
}

bool VariableExists(const VariableId& id) {
  return ReadVariableInto(id, {}).Status() == EFI_BUFFER_TOO_SMALL;
}

EFI_STATUS WriteVariable(const VariableId& id, uint32_t attributes, ByteSpan data) {
  const auto services = TRY(VariableServices());
  return services.SmmSetVariable(id.name, &id.vendor, attributes, data.size(), data.data());
}

EFI_STATUS DeleteVariable(const VariableId& id) { return WriteVariable(id, 0, {}); }

}  // namespace qyx
