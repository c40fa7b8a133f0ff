#include "library/variable/variable.h"

#include <set>

#include "include/pcd_tokens.h"
#include "include/runtime_pointer.h"
#include "library/variable/runtime_pointer.h"
#include "library/variable/smi_request.h"
#include "platform/runtime/smm.h"
#include "tests/support/expect.h"
#include "tests/support/flash_images.h"

namespace qyx::test {
namespace {

constexpr VariableId Name{u"Ab", VendorVariableGuid};
constexpr AddressRange Store{0xFF430000, 0x2E000};
const Blob Value{1, 2, 3};

// Stands at the other end of the SMI: keeps what it is sent, and answers.
struct SmiListener {
  explicit SmiListener(Blob& received) : received(received) {}

  EFI_STATUS Start() { return smi.Register<&SmiListener::OnSmi>(SecureVariableSwSmi); }

  EFI_STATUS OnSmi() {
    EXPECT_EQ(Bed().events.Tpl(), TPL_NOTIFY);
    auto& registers = Bed().smm.cpus[0];
    EXPECT_EQ(registers[EFI_SMM_SAVE_STATE_REGISTER_RAX], 0x21ECU);
    auto* header = PointerTo<SecureVariableCommBuffer>(registers[EFI_SMM_SAVE_STATE_REGISTER_RSI]);
    received = BlobAt(header, sizeof *header + registers[EFI_SMM_SAVE_STATE_REGISTER_RBX]);
    header->status = EFI_WRITE_PROTECTED;
    return EFI_SUCCESS;
  }

  SoftwareSmi smi;
  Blob& received;
};

class Variables : public BedTest {
 protected:
  void SetUp() override {
    bed.pcds.Set(FlashDeviceMapPcd, DeviceMap({MapEntry(VariableStoreRegion, Store)}));
  }

  void OfferSmiPath(size_t bufferSize) {
    static std::span<uint8_t> shared;
    static SecureVariableBufferProtocol protocol{[](void** buffer, size_t* size) EFIAPI {
      *buffer = shared.data();
      *size = shared.size();
      return EFI_SUCCESS;
    }};
    shared = bed.memory.AllocateLow(bufferSize);
    bed.protocols.Install(protocol);
    bed.protocols.Install(EFI_SMM_VARIABLE_PROTOCOL::Guid, nullptr);
    bed.protocols.Install(VariableLockProtocolGuid, nullptr);
  }
};

TEST_F(Variables, NeedTheStoreRegionAndFindItsHeader) {
  LoadFlash(Store.base + 48, BlobOf(uint16_t{72}));
  ASSERT_OK(VarLibConstructor());
  EXPECT_EQ(VarLibStoreHeaderAddress(), Store.base + 72);
  EXPECT_EQ(VarLibFactoryCopyRegion(), AddressRange{});

  bed.pcds.Set(FlashDeviceMapPcd, DeviceMap({}));
  EXPECT_STATUS(bed.LoadSmm([] { return VarLibConstructor(); }), EFI_NOT_FOUND);
}

TEST_F(Variables, InDxeAreWrittenPlainlyWithoutTheSmiPathAndNeedNoPoolAtRuntime) {
  ASSERT_OK(VarLibConstructor());
  EXPECT_STATUS(VarLibGetVariable2(Name), EFI_NOT_FOUND);
  ASSERT_OK(VarLibSetVariableViaSmi(Name, NonVolatileRuntimeAccess, Value));
  EXPECT_TRUE(bed.smm.raised.empty());
  EXPECT_EQ(BlobOf(VarLibGetVariableBuffer(Name)), Value);

  bed.ExitBootServices();
  EXPECT_STATUS(VarLibSetVariableViaSmi(Name, NonVolatileRuntimeAccess, {}), EFI_UNSUPPORTED);
  EXPECT_STATUS(VarLibGetVariable2(Name), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(VarLibAllocateZeroPool(1), nullptr);
  Blob read(3);
  size_t size = read.size();
  EXPECT_OK(VarLibGetVariable(Name, size, read.data()));
  EXPECT_EQ(read, Value);
}

TEST_F(Variables, InSmmWaitForTheSmmServiceAndNeverRaiseAnSmi) {
  auto* service = bed.smmProtocols.Find<EFI_SMM_VARIABLE_PROTOCOL>();
  bed.smmProtocols.Remove(service->Guid);
  OfferSmiPath(100);
  ASSERT_OK(bed.LoadSmm([] { return VarLibConstructor(); }));
  EXPECT_STATUS(bed.RunInSmi([] { return VarLibGetVariable2(Name); }).Status(), EFI_UNSUPPORTED);

  bed.smmProtocols.Install(*service);
  bed.LockSmm();
  bed.RunInSmi([] {
    EXPECT_OK(VarLibSetVariableViaSmi(Name, NonVolatileRuntimeAccess, Value));
    char16_t name[8] = {};
    size_t size = sizeof name;
    EFI_GUID guid{};
    EXPECT_OK(VarLibGetNextVariableName(size, name, guid));
    EXPECT_EQ(StringView{name}, Name.name);
  });
  EXPECT_TRUE(bed.smm.raised.empty());
}

TEST_F(Variables, GoThroughTheSmiWhereThePlatformHasThatPath) {
  const Blob request =
      Join(uint32_t{6}, uint16_t{1}, uint32_t{3}, uint32_t{3}, Name.vendor, u"Ab", Value);
  ASSERT_OK(VarLibConstructor());
  OfferSmiPath(16 + request.size());
  EXPECT_STATUS(VarLibSetVariableViaSmi(Name, 3, Value), EFI_UNSUPPORTED) << "nobody answers";

  Blob received;
  ASSERT_OK(bed.LoadSmm([&] { return StartOnce<SmiListener>(received); }));
  EXPECT_STATUS(VarLibSetVariableViaSmi(Name, 3, Value), EFI_WRITE_PROTECTED);
  EXPECT_EQ(received, Join("SSVS"_signature, uint32_t{39}, EFI_UNSUPPORTED, request));
  EXPECT_EQ(BlobOf(Must(VarLibRequestData(request))), Value);
  EXPECT_STATUS(VarLibRequestData(ByteSpan{request}.first(38)), EFI_INVALID_PARAMETER);

  EXPECT_STATUS(VarLibSetVariableViaSmi(Name, 3, Blob(4)), EFI_OUT_OF_RESOURCES);
  EXPECT_STATUS(VarLibSetVariableViaSmi(Name, 0x43, Value), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bed.smm.raised.size(), 2U);
  EXPECT_TRUE(bed.variables.writes.empty());
}

TEST_F(Variables, OnlyARuntimeDriverRegistersItsPointersAndTakesThemBack) {
  static std::set<void**> registered;
  RuntimePointerProtocol service{
      .NotUsed = {},
      .Register = [](void** at) EFIAPI { return registered.insert(at), EFI_SUCCESS; },
      .Unregister = [](void** at) EFIAPI { return registered.erase(at), EFI_SUCCESS; }};
  void* pointer = nullptr;

  auto& image = *bed.protocols.Find<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle());
  image.ImageCodeType = EfiRuntimeServicesCode;
  ASSERT_OK(RuntimePointerLibConstructor());
  EXPECT_STATUS(RegisterRuntimePointer(&pointer), EFI_ABORTED);
  bed.protocols.Install(service);
  ASSERT_OK(VarLibConstructor());
  EXPECT_EQ(registered.size(), 4U) << "the service's own pointer, and the library's three";
  bed.Unload();
  EXPECT_TRUE(registered.empty());
  EXPECT_EQ(bed.events.OpenEvents(), 0U);

  image.ImageCodeType = EfiBootServicesCode;
  ASSERT_OK(VarLibConstructor());
  EXPECT_STATUS(RegisterRuntimePointer(&pointer), EFI_ABORTED);
  EXPECT_TRUE(registered.empty());
}

}  // namespace
}  // namespace qyx::test
