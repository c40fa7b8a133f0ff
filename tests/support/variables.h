// The variable store, which the runtime services and the SMM variable protocol share.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/uefi/runtime_services.h"
#include "tests/support/blob.h"

namespace qyx::test {

struct StoredVariable {
  std::u16string name;
  EFI_GUID guid;
  uint32_t attributes;
  Blob data;

  bool operator==(const StoredVariable&) const = default;
};

class FakeVariables {
 public:
  static constexpr uint32_t Volatile =
      EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  static constexpr uint32_t NonVolatile = Volatile | EFI_VARIABLE_NON_VOLATILE;

  // The test's own way in, past the rules and the log. `value` is whatever BlobOf takes.
  template <typename T>
  void Set(std::u16string_view name, const EFI_GUID& guid, const T& value,
           uint32_t attributes = NonVolatile) {
    Store({std::u16string{name}, guid, attributes, BlobOf(value)});
  }
  void Remove(std::u16string_view name, const EFI_GUID& guid);
  StoredVariable* Find(std::u16string_view name, const EFI_GUID& guid);
  // Empty if there is no such variable.
  Blob Data(std::u16string_view name, const EFI_GUID& guid);
  // Nothing if there is no such variable, or if it has another size.
  template <typename T>
  std::optional<T> Get(std::u16string_view name, const EFI_GUID& guid) {
    const Blob data = Data(name, guid);
    return data.size() == sizeof(T) ? std::optional{RecordAt<T>(data)} : std::nullopt;
  }
  // What the next boot would find: assign it to the next bed's `all`.
  std::vector<StoredVariable> AfterReset() const;

  // Every write of a variable of that name fails from now on.
  void FailWrites(std::u16string name, EFI_STATUS status = EFI_DEVICE_ERROR);

  // In the order of enumeration.
  std::vector<StoredVariable> all;
  // Every call of SetVariable as it was made, failed ones too. A deletion has no data.
  std::vector<StoredVariable> writes;
  // Asked before each access; an error is what the caller gets.
  std::function<EFI_STATUS(const StoredVariable& write)> onWrite;
  std::function<EFI_STATUS(std::u16string_view name, const EFI_GUID& guid)> onRead;
  size_t capacity = 1 << 20;
  size_t largestVariable = 128 << 10;

  // The services themselves.
  EFI_STATUS GetVariable(const char16_t* name, const EFI_GUID* guid, uint32_t* attributes,
                         size_t* size, void* data);
  EFI_STATUS GetNextVariableName(size_t* size, char16_t* name, EFI_GUID* guid);
  EFI_STATUS SetVariable(const char16_t* name, const EFI_GUID* guid, uint32_t attributes,
                         size_t size, const void* data);
  EFI_STATUS QueryVariableInfo(uint32_t attributes, uint64_t* total, uint64_t* remaining,
                               uint64_t* largest);

 private:
  void Store(StoredVariable variable);
  EFI_STATUS Apply(StoredVariable write);
  size_t UsedBytes() const;
};

}  // namespace qyx::test
