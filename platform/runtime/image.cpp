#include "platform/runtime/image.h"

#include <span>

#include "platform/runtime/protocol.h"
#include "platform/uefi/loaded_image.h"

namespace qyx {
namespace {

void Unlink(StateNode& state) {
  for (StateNode** link = &CurrentImage().newestState; *link != nullptr; link = &(*link)->older) {
    if (*link == &state) {
      *link = state.older;
      return;
    }
  }
}

}  // namespace

bool IsRuntimeDriver() {
  if (InSmm())
    return false;
  const auto* image = FindProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle());
  return image != nullptr && image->ImageCodeType == EfiRuntimeServicesCode;
}

void UpdateTableCrc(EFI_TABLE_HEADER& table) {
  table.CRC32 = 0;
  uint32_t crc = 0;
  (void)BootServices().CalculateCrc32(&table, table.HeaderSize, &crc);
  table.CRC32 = crc;
}

void* FindConfigurationTable(const EFI_GUID& guid) {
  const EFI_SYSTEM_TABLE& system = SystemTable();
  for (const auto& entry : std::span{system.ConfigurationTable, system.NumberOfTableEntries}) {
    if (entry.VendorGuid == guid)
      return entry.VendorTable;
  }
  return nullptr;
}

StateNode* detail::FindState(const void* type) {
  StateNode* state = CurrentImage().newestState;
  while (state != nullptr && state->type != type)
    state = state->older;
  return state;
}

void detail::MakeNewestState(StateNode& state) {
  Unlink(state);
  state.older = std::exchange(CurrentImage().newestState, &state);
}

void detail::DestroyNewestState() {
  // It stays in the list meanwhile: what a destructor calls may still look the state up.
  StateNode* state = CurrentImage().newestState;
  StateNode* older = state->older;
  PoolDeleter{}(state);
  CurrentImage().newestState = older;
}

void DestroyImageState() {
  while (CurrentImage().newestState != nullptr)
    detail::DestroyNewestState();
}

}  // namespace qyx
