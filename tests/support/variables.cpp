#include "tests/support/variables.h"

#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

constexpr uint32_t KnownAttributes = 0x7F;

bool IsVisible(const StoredVariable& variable) {
  return !Bed().AtRuntime() || (variable.attributes & EFI_VARIABLE_RUNTIME_ACCESS) != 0;
}

size_t SizeOf(const StoredVariable& variable) {
  return (variable.name.size() + 1) * sizeof(char16_t) + variable.data.size();
}

}  // namespace

StoredVariable* FakeVariables::Find(std::u16string_view name, const EFI_GUID& guid) {
  for (StoredVariable& variable : all) {
    if (variable.guid == guid && variable.name == name)
      return &variable;
  }
  return nullptr;
}

Blob FakeVariables::Data(std::u16string_view name, const EFI_GUID& guid) {
  const StoredVariable* variable = Find(name, guid);
  return variable ? variable->data : Blob{};
}

void FakeVariables::Store(StoredVariable variable) {
  if (StoredVariable* existing = Find(variable.name, variable.guid))
    *existing = std::move(variable);
  else
    all.push_back(std::move(variable));
}

void FakeVariables::Remove(std::u16string_view name, const EFI_GUID& guid) {
  if (const StoredVariable* variable = Find(name, guid))
    all.erase(all.begin() + (variable - all.data()));
}

std::vector<StoredVariable> FakeVariables::AfterReset() const {
  std::vector<StoredVariable> kept = all;
  std::erase_if(kept, [](const StoredVariable& variable) {
    return (variable.attributes & EFI_VARIABLE_NON_VOLATILE) == 0;
  });
  return kept;
}

void FakeVariables::FailWrites(std::u16string name, EFI_STATUS status) {
  onWrite = [name = std::move(name), status,
             previous = std::move(onWrite)](const StoredVariable& write) {
    if (write.name == name)
      return status;
    return previous ? previous(write) : EFI_SUCCESS;
  };
}

size_t FakeVariables::UsedBytes() const {
  size_t used = 0;
  for (const StoredVariable& variable : all)
    used += SizeOf(variable);
  return used;
}

EFI_STATUS FakeVariables::GetVariable(const char16_t* name, const EFI_GUID* guid,
                                      uint32_t* attributes, size_t* size, void* data) {
  if (!name || !guid || !size)
    return EFI_INVALID_PARAMETER;
  if (const EFI_STATUS status = onRead ? onRead(name, *guid) : EFI_SUCCESS; Failed(status))
    return status;
  const StoredVariable* variable = Find(name, *guid);
  if (!variable || !IsVisible(*variable))
    return EFI_NOT_FOUND;
  if (attributes)
    *attributes = variable->attributes;
  return CopyOut(variable->data, size, data);
}

EFI_STATUS FakeVariables::GetNextVariableName(size_t* size, char16_t* name, EFI_GUID* guid) {
  if (!size || !name || !guid ||
      !std::u16string_view{name, *size / sizeof(char16_t)}.contains(u'\0'))
    return EFI_INVALID_PARAMETER;
  auto next = all.begin();
  if (name[0] != u'\0') {
    const StoredVariable* previous = Find(name, *guid);
    if (!previous)
      return EFI_INVALID_PARAMETER;
    next += previous - all.data() + 1;
  }
  next = std::find_if(next, all.end(), IsVisible);
  if (next == all.end())
    return EFI_NOT_FOUND;
  const EFI_STATUS status = CopyOut(Join(next->name, u'\0'), size, name);
  if (Succeeded(status))
    *guid = next->guid;
  return status;
}

EFI_STATUS FakeVariables::SetVariable(const char16_t* name, const EFI_GUID* guid,
                                      uint32_t attributes, size_t size, const void* data) {
  if (!name || name[0] == u'\0' || !guid || (size != 0 && !data) || size > largestVariable)
    return EFI_INVALID_PARAMETER;
  const StoredVariable write{name, *guid, attributes, BlobAt(data, size)};
  writes.push_back(write);
  if ((attributes & ~KnownAttributes) != 0 ||
      (attributes & Volatile) == EFI_VARIABLE_RUNTIME_ACCESS ||
      attributes == EFI_VARIABLE_NON_VOLATILE)
    return EFI_INVALID_PARAMETER;
  if (const EFI_STATUS status = onWrite ? onWrite(write) : EFI_SUCCESS; Failed(status))
    return status;
  return Apply(write);
}

EFI_STATUS FakeVariables::Apply(StoredVariable write) {
  const bool append = (write.attributes & EFI_VARIABLE_APPEND_WRITE) != 0;
  write.attributes &= ~EFI_VARIABLE_APPEND_WRITE;
  const StoredVariable* existing = Find(write.name, write.guid);
  if (existing && Bed().AtRuntime() && (existing->attributes & NonVolatile) != NonVolatile)
    return EFI_WRITE_PROTECTED;
  if (existing && write.attributes != 0 && write.attributes != existing->attributes)
    return EFI_INVALID_PARAMETER;

  if (append && write.data.empty())
    return EFI_SUCCESS;
  if (write.data.empty() || (write.attributes & Volatile) == 0) {
    Remove(write.name, write.guid);
    return existing ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  if (Bed().AtRuntime() && (write.attributes & NonVolatile) != NonVolatile)
    return EFI_INVALID_PARAMETER;
  if (append && existing)
    write.data = Join(existing->data, write.data);
  if (UsedBytes() - (existing ? SizeOf(*existing) : 0) + SizeOf(write) > capacity)
    return EFI_OUT_OF_RESOURCES;
  Store(std::move(write));
  return EFI_SUCCESS;
}

EFI_STATUS FakeVariables::QueryVariableInfo(uint32_t attributes, uint64_t* total,
                                            uint64_t* remaining, uint64_t* largest) {
  if ((attributes & Volatile) == 0 || !total || !remaining || !largest)
    return EFI_INVALID_PARAMETER;
  *total = capacity;
  *remaining = capacity - std::min(capacity, UsedBytes());
  *largest = largestVariable;
  return EFI_SUCCESS;
}

}  // namespace qyx::test
