// The factory's variables: one store, with one variable.
#include "board/defaults/defaults.h"

#include "board/defaults/flash_layout.h"
#include "include/variable_store.h"

namespace qyx::board {

EFI_STATUS AddFlashToolsDefaults(Defaults& defaults) {
  constexpr uint8_t Value = 0;
  const StringView name = CustomSecurityVariable.name;
  const VariableHeader variable{.startId = VariableHeader::ExpectedStartId,
                                .state = VariableState::Added,
                                .attributes = NonVolatileRuntimeAccess,
                                .nameSize = static_cast<uint32_t>(2 * (name.size() + 1)),
                                .dataSize = sizeof Value,
                                .vendorGuid = CustomSecurityVariable.vendor};
  constexpr VssStoreHeader Store{.signature = VssStoreHeader::ExpectedSignature,
                                 .fields = {.size = 4 * KiB,
                                            .format = StoreHeaderFields::Formatted,
                                            .state = StoreHeaderFields::Healthy}};
  return defaults.Flash(
      flash_layout::FactoryStores,
      TRY(ByteWriter{}.Write(Store).Write(variable).WriteString(name).Write(Value).Finish()));
}

}  // namespace qyx::board
