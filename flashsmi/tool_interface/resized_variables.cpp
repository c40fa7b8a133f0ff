#include "flashsmi/tool_interface/resized_variables.h"

#include "flashsmi/tool_interface/tool_status.h"
#include "library/flash_map/flash_map.h"
#include "library/spi_flash/cache.h"
#include "library/variable/variable.h"
#include "library/variable_store/variable_store.h"

namespace qyx::tool_interface {
namespace {

constexpr uint8_t NotDeletedBit = Bit(1);

Result<Bytes> ReadFirstStore(AddressRange region) {
  const Bytes header = TRY(ReadFlashRange({region.base, VarStoreHeaderSize()}));
  return ReadFlashRange(
      {region.base, std::min<uint64_t>(TRY(VarStoreGetSize(header)), region.size)});
}

// Tells whether there was one.
bool MarkOtherSizesDeleted(Bytes& image, const VariableKey& key, size_t expectedSize) {
  bool marked = false;
  for (const VariableRecord& stored : VariablesOfImage(image)) {
    if ((stored.IsAdded() || stored.IsInDeletion()) && stored.key == key &&
        stored.data.size() != expectedSize) {
      image[stored.offset + offsetof(VariableHeader, state)] &= ~NotDeletedBit;
      marked = true;
    }
  }
  return marked;
}

EFI_STATUS DropResized(Flash& flash, uint64_t skuId) {
  const AddressRange factory = VarLibFactoryCopyRegion();
  if (factory.size == 0)
    return EFI_SUCCESS;
  const AddressRange store = TRY(FdmGetRegion(VariableStoreRegion));
  // The tool has just rewritten both.
  SpiFlushCacheRange(store.base, store.size);
  SpiFlushCacheRange(factory.base, factory.size);

  Bytes image = TRY(ReadFlashRange(store));
  const Bytes commonDefaults = TRY(ReadFirstStore(factory));
  Result<Bytes> skuStore = VarStoreFindById(skuId);
  if (skuStore.Status() == EFI_OUT_OF_RESOURCES)
    return EFI_OUT_OF_RESOURCES;
  const Bytes skuDefaults = std::move(skuStore).ValueOr({});

  bool changed = false;
  for (const VariableRecord& common : VariablesOfStore(commonDefaults)) {
    if (!common.IsAdded())
      continue;
    const VariableRecord expected =
        VariablesOfStore(skuDefaults).FindAdded(common.key).value_or(common);
    changed |= MarkOtherSizesDeleted(image, common.key, expected.data.size());
  }
  // Only bits were cleared, so nothing needs erasing.
  return changed ? flash.Write(flash.ToolAddress(store.base), image) : EFI_SUCCESS;
}

}  // namespace

EFI_STATUS DropResizedVariables(Flash& flash, uint64_t skuId) {
  return NameLackOfMemory(DropResized(flash, skuId));
}

}  // namespace qyx::tool_interface
