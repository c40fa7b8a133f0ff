// The running image: its service tables, and the home of all its state.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/runtime/memory.h"
#include "platform/uefi/boot_services.h"
#include "platform/uefi/runtime_services.h"
#include "platform/uefi/smm.h"
#include "platform/uefi/system_table.h"

namespace qyx {

struct StateNode {
  virtual ~StateNode() = default;

  const void* type = nullptr;
  StateNode* older = nullptr;
};

struct Image {
  EFI_HANDLE handle = nullptr;
  EFI_SYSTEM_TABLE* systemTable = nullptr;
  EFI_SMM_SYSTEM_TABLE2* smmTable = nullptr;  // Null outside SMM.
  StateNode* newestState = nullptr;
};

// A firmware image has one. The host test bed has one for DXE and one for SMM, and switches.
Image& CurrentImage();

// What each image defines in its main.cpp, usually as one call of StartOnce.
EFI_STATUS ImageMain();

inline EFI_HANDLE ImageHandle() { return CurrentImage().handle; }
inline bool InSmm() { return CurrentImage().smmTable != nullptr; }
inline EFI_SMM_SYSTEM_TABLE2& SmmServices() { return *CurrentImage().smmTable; }

// An SMM image may use these three only in its entry point.
inline EFI_SYSTEM_TABLE& SystemTable() { return *CurrentImage().systemTable; }
inline EFI_BOOT_SERVICES& BootServices() { return *SystemTable().BootServices; }
inline EFI_RUNTIME_SERVICES& RuntimeServices() { return *SystemTable().RuntimeServices; }

// Whether the image is a DXE runtime driver, which stays when boot services end.
bool IsRuntimeDriver();

// Whoever replaces a member of a service table or of the system table calls this afterwards.
void UpdateTableCrc(EFI_TABLE_HEADER& table);

// Puts `hook` in front of a service of `table`, and keeps in `previous` what it replaced, which the
// hook calls on. Once `previous` is set it does nothing, so that a second call cannot make the hook
// call itself. UEFI 2.8 has a table's header CRC cover its members, so it refreshes that too.
template <typename Table, typename Function>
void HookService(Table& table, Function Table::* service, Function& previous,
                 std::type_identity_t<Function> hook) {
  if (previous != nullptr)
    return;
  previous = table.*service;
  table.*service = hook;
  UpdateTableCrc(table.Hdr);
}

// The table that the system table lists under `guid`, or null.
void* FindConfigurationTable(const EFI_GUID& guid);

namespace detail {

template <typename T>
struct StateOf final : StateNode {
  // Only its address matters. It is writable so that the linker cannot fold two into one.
  static inline char tag;

  template <typename... Arguments>
  explicit StateOf(Arguments&&... arguments) : value(std::forward<Arguments>(arguments)...) {
    type = &tag;
  }

  T value;
};

StateNode* FindState(const void* type);
void MakeNewestState(StateNode& state);
void DestroyNewestState();

}  // namespace detail

// Drivers and libraries have no mutable globals. Each keeps one object here, found by its type.
template <typename T>
T* FindImageState() {
  auto* state = static_cast<detail::StateOf<T>*>(detail::FindState(&detail::StateOf<T>::tag));
  return state != nullptr ? &state->value : nullptr;
}

template <typename T>
T& ImageState() {
  T* state = FindImageState<T>();
  if (state == nullptr)
    Panic("state used before its StartOnce: is a library constructor call missing?");
  return *state;
}

// Unless the image has a T already, makes one and calls its `EFI_STATUS Start()`, if it has that.
// A T whose Start fails is destroyed again.
template <typename T, typename... Arguments>
EFI_STATUS StartOnce(Arguments&&... arguments) {
  if (FindImageState<T>() != nullptr)
    return EFI_SUCCESS;
  auto& state = *TRY(Make<detail::StateOf<T>>(std::forward<Arguments>(arguments)...)).release();
  detail::MakeNewestState(state);
  EFI_STATUS status = EFI_SUCCESS;
  if constexpr (requires { state.value.Start(); })
    status = state.value.Start();
  // Once more, so that it is destroyed before the libraries that its Start brought up.
  detail::MakeNewestState(state);
  if (Failed(status))
    detail::DestroyNewestState();
  return status;
}

// Destroys all state, newest first. Runs when an entry point fails, before the image is unloaded.
void DestroyImageState();

}  // namespace qyx
