#include "library/variable_store/variable_store.h"

#include "include/pcd_tokens.h"
#include "library/variable/variable.h"
#include "tests/support/expect.h"
#include "tests/support/flash_images.h"

namespace qyx::test {
namespace {

using enum VariableState;

constexpr VariableId One{u"One", VendorVariableGuid};
constexpr VariableId Two{u"Two", VendorVariableGuid};
constexpr uint64_t FactoryBase = 0xFF4A0000;

class FactoryStores : public BedTest {
 protected:
  // The region ends `cut` bytes before its content does.
  void Load(const Blob& content, size_t cut = 0) {
    bed.Unload();
    LoadFlash(FactoryBase, content);
    bed.pcds.Set(FlashDeviceMapPcd,
                 DeviceMap({MapEntry(VariableStoreRegion, {0xFF430000, 0x1000}),
                            MapEntry(FactoryCopyRegion, {FactoryBase, content.size() - cut})}));
    ASSERT_OK(VarLibConstructor());
  }

  // Empty when it is not found.
  static Blob Get(const VariableId& id, uint64_t store, StoreForm form = StoreForm::Vss) {
    Blob data(16);
    size_t size = data.size();
    const EFI_STATUS status = VarStoreGetVariable(id, store, nullptr, size, data.data(), form);
    EXPECT_TRUE(status == EFI_SUCCESS || status == EFI_NOT_FOUND);
    data.resize(Failed(status) ? 0 : size);
    return data;
  }
};

TEST_F(FactoryStores, AreSelectedByIdUntilOneIsUnsound) {
  constexpr uint64_t LongId = 0x1122334455667788;
  const Blob withLongId =
      FlashStore(Join(FlashVariable(One, {3}), Blob(6), LongId), {.id = 7, .backOffset = 14});
  Load(Join(FlashStore(FlashVariable(One, {1}), {.selection = 1, .id = 5}),
            FlashStore(FlashVariable(One, {2}), {.id = 5}), withLongId,
            FlashStore(FlashVariable(One, {4}), {.id = 8, .flags = 0x80}),
            FlashStore(FlashVariable(One, {5}), {.id = 9})));

  EXPECT_EQ(Get(One, 5), Blob{2});
  EXPECT_EQ(Get(One, LongId), Blob{3});
  EXPECT_EQ(Must(VarStoreGetId(withLongId)), LongId);
  for (const uint64_t id : {7, 8, 9})
    EXPECT_STATUS(VarStoreFindById(id), EFI_NOT_FOUND) << id;
}

TEST_F(FactoryStores, MayHaveTheGuidForm) {
  Load(Join(FlashStore(FlashVariable(One, {1}), {.id = 1}, BlobOf(gEfiVariableGuid)),
            FlashStore(FlashVariable(One, {2}), {.id = 2}, BlobOf(gEfiAuthenticatedVariableGuid))));
  EXPECT_EQ(Get(One, 2, StoreForm::Guid), Blob{2});
  EXPECT_EQ(Get(One, 1, StoreForm::Vss), Blob{});
}

TEST_F(FactoryStores, GiveAddedVariablesAsGetVariableDoes) {
  Load(FlashStore(Join(FlashVariable(One, {9}, Deleted), FlashVariable(Two, {9}, InDeletion),
                       FlashVariable({One.name, EFI_GLOBAL_VARIABLE}, {9}),
                       FlashVariable(One, {1, 2}, Added, 0x07000007))));
  EXPECT_EQ(Get(Two, 0), Blob{});

  uint32_t attributes = 0;
  Blob data(2);
  size_t size = 1;
  EXPECT_STATUS(VarStoreGetVariable(One, 0, &attributes, size, data.data()), EFI_BUFFER_TOO_SMALL);
  EXPECT_STATUS(VarStoreGetVariable(One, 0, &attributes, size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_OK(VarStoreGetVariable(One, 0, &attributes, size, data.data()));
  EXPECT_EQ(data, (Blob{1, 2}));
  EXPECT_EQ(attributes, 0x04000007U);
  EXPECT_STATUS(VarStoreGetVariable(VariableId{u"", {}}, 0, nullptr, size, data.data()),
                EFI_INVALID_PARAMETER);
}

TEST_F(FactoryStores, NothingIsReadBeyondItsContainer) {
  const Blob variable = FlashVariable(One, {1, 2});
  Load(FlashStore(variable), 1);
  EXPECT_EQ(Get(One, 0), Blob{}) << "the store runs out of the region";

  Load(FlashStore(variable, {.size = static_cast<uint32_t>(16 + variable.size() - 1)}));
  EXPECT_EQ(Get(One, 0), Blob{}) << "the variable runs out of the store";

  const Blob idOutside = Join(FlashStore(variable, {.backOffset = 6}), uint64_t{42});
  Load(idOutside);
  EXPECT_EQ(Get(One, 42), Blob{});
  EXPECT_STATUS(VarStoreGetId(idOutside), EFI_INVALID_PARAMETER);
}

TEST(VariableHeaders, AreValidOnlyWhenTheVariableIsWholeAndNotTooLarge) {
  const Blob second = FlashVariable(Two, {3});
  const Blob both = Join(FlashVariable(One, {1, 2}), second);
  EXPECT_EQ(BlobOf(VarHeaderData(both)), (Blob{1, 2}));
  EXPECT_EQ(BlobOf(VarHeaderNext(both)), second);
  EXPECT_FALSE(VarHeaderIsValid(ByteSpan{second}.first(second.size() - 1)));
  EXPECT_TRUE(VarHeaderData(FlashVariable(One, {1}, Erased)).empty());

  constexpr size_t Largest = 0x11000 - 16 - 8;
  EXPECT_TRUE(VarHeaderIsValid(FlashVariable(One, Blob(Largest))));
  EXPECT_FALSE(VarHeaderIsValid(FlashVariable(One, Blob(Largest + 1))));
}

TEST(StoreMerge, AddsWhatTheTargetLacksButNoKeys) {
  const Blob kept = FlashVariable(One, {1});
  const Blob added = Join(FlashVariable(Two, {2}, InDeletion), FlashVariable({u"PK", {}}, {3}));
  Blob skipped = Join(FlashVariable(One, {9}), FlashVariable(Two, {9}, Deleted),
                      FlashVariable(CustomSecurityVariable, {9}));
  for (const char16_t* name : {u"PK", u"KEK"})
    skipped = Join(skipped, FlashVariable({name, EFI_GLOBAL_VARIABLE}, {9}));
  for (const char16_t* name : {u"db", u"dbx", u"dbt", u"dbr"})
    skipped = Join(skipped, FlashVariable({name, EFI_IMAGE_SECURITY_DATABASE_GUID}, {9}));
  const Blob source = StoreImage(Join(skipped, added), 0x22);
  const Blob expected = Join(ByteSpan{source}.first(VarStoreImageHeaderSize()), kept, added);

  for (const size_t capacity : {expected.size(), expected.size() - 1}) {
    Blob target = StoreImage(kept, 0x11);
    target.resize(capacity, 0xFF);
    size_t size = capacity;
    const bool fits = capacity == expected.size();
    EXPECT_STATUS(VarStoreMergeImage(target, size, source),
                  fits ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(target == expected, fits);
  }
}

TEST(StoreMerge, RefusesAnErasedTargetAndASourceWithoutHeaders) {
  Blob target(200, 0xFF);
  size_t size = target.size();
  EXPECT_STATUS(VarStoreMergeImage(target, size, StoreImage({})), EFI_INVALID_PARAMETER);
  target = StoreImage({});
  EXPECT_STATUS(VarStoreMergeImage(target, size, Blob(87)), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace qyx::test
