// The input is both a store image and, behind its volume header, the factory stores in the flash.
#include "include/pcd_tokens.h"
#include "library/variable/variable.h"
#include "library/variable_store/variable_store.h"
#include "tests/support/flash_images.h"

using namespace qyx;
using namespace qyx::test;

namespace {

constexpr VariableId Wanted{u"One", VendorVariableGuid};

void ReadAsFactoryStores(ByteSpan stores) {
  constexpr uint64_t Base = 0xFF4A0000;
  TestBed bed;
  LoadFlash(Base, BlobOf(stores));
  bed.pcds.Set(FlashDeviceMapPcd, DeviceMap({MapEntry(VariableStoreRegion, {MapFlashBase, KiB}),
                                             MapEntry(FactoryCopyRegion, {Base, stores.size()})}));
  VERIFY(Succeeded(VarLibConstructor()));

  for (const StoreForm form : {StoreForm::Vss, StoreForm::Guid}) {
    if (const auto store = VarStoreFindById(1, form))
      VERIFY(store->size() <= stores.size() && VarStoreGetId(*store, form).ValueOr(0) == 1);
    Blob value(4);
    size_t size = value.size();
    uint32_t attributes = 0;
    // The store's own marks in the attributes are not the caller's to see.
    if (Succeeded(VarStoreGetVariable(Wanted, 1, &attributes, size, value.data(), form)))
      VERIFY((attributes & (Bit(24) | Bit(25))) == 0);
  }
}

void Merge(Blob target, ByteSpan source) {
  size_t size = target.size();
  target.resize(size + 256, 0xFF);
  if (Succeeded(VarStoreMergeImage(target, size, source)))
    VERIFY(VariablesOfImage(ByteSpan{target}.first(size)).EndOffset() == size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ByteSpan image{data, size};
  const Blob sound = StoreImage(FlashVariable(Wanted, {1}));
  Merge(sound, image);
  Merge(BlobOf(image), sound);
  ReadAsFactoryStores(image.subspan(std::min(size, StoreImageVolumeHeaderSize)));
  return 0;
}
