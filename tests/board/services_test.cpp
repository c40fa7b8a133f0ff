/*
 * Runs the board's flash and variable services on a simulated machine. The fixture starts them
 * anew for each test. The tests check the flash map for overlaps, the loading of defaults over a
 * changed setting, flash access from SMM after boot services have ended, and the SMI handler for
 * variables when requests are malformed. In the last two the order of calls matters: the machine
 * is locked before the SMI is entered, and a valid request is recorded before altered copies are
 * replayed.
 */
#include "board/defaults/flash_layout.h"
#include "include/flash_access.h"
#include "include/secure_variable.h"
#include "include/setup_variable.h"
#include "library/flash_map/flash_map.h"
#include "library/variable/variable.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "tests/support/board/board.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using namespace board::flash_layout;

class BoardServices : public BedTest {
 protected:
  BoardServices() { StartBoardServices(bed); }
};

TEST_F(BoardServices, FlashRegionsLieInTheWindowAndDoNotOverlap) {
  ASSERT_OK(FdmLibConstructor());
  std::vector<AddressRange> regions;
  for (const EFI_GUID& type :
       {VariableStoreRegion, FactoryCopyRegion, FirmwareInfoRegion, UpdateMarkerRegion,
        NvStorageExtraRegion, RomMapType0Region, RomMapType1Region, RomMapType3Region,
        RomMapType12Region, PasswordAreaRegion1, PasswordAreaRegion2, OemDataRegion}) {
    // Instances count from 1, and the first one without a region ends the loop. A region is
    // compared with those found before it, so each pair is checked once.
    for (uint8_t instance = 1; const auto region = FdmGetRegion(type, instance); ++instance) {
      EXPECT_TRUE(Window.Contains(*region));
      for (const AddressRange& other : regions)
        EXPECT_FALSE(region->Overlaps(other)) << std::hex << region->base;
      regions.push_back(*region);
    }
  }
  // Fails when the map has an entry whose type is not in the list above, which would otherwise go
  // unchecked.
  EXPECT_EQ(regions.size(), Must(FdmGetEntryCount()));
}

TEST_F(BoardServices, DefaultsLeaveChangedVariablesAlone) {
  Bytes setup = Must(ReadVariable(SetupVariable));
  setup[SetupFields.nativeResolution.offset] = 1;
  ASSERT_OK(WriteVariable(SetupVariable, NonVolatileRuntimeAccess, setup));
  // Loaded after the change, so a loader that overwrites existing variables would bring the old
  // resolution back.
  LoadBoardDefaults(bed);
  EXPECT_EQ(Must(ReadVariable(SetupVariable))[SetupFields.nativeResolution.offset], 1);
}

TEST_F(BoardServices, FlashAccessWorksUnderAnOperatingSystemAndKeepsToTheFlash) {
  bed.LockSmm();
  bed.ExitBootServices();
  bed.RunInSmi([&] {
    auto* flash = Must(LocateProtocol<FlashAccessProtocol>());
    size_t size = OemData.size;
    EXPECT_OK(flash->Erase(flash, OemData.base, &size));
    uint32_t value = 0xC0FFEE;
    // The length is passed by address and belongs to the next call, so it is set again whenever
    // that call needs another one.
    size = sizeof value;
    EXPECT_OK(flash->Write(flash, OemData.base, &size, &value));
    // Cleared so that the comparison can succeed only through the read.
    value = 0;
    EXPECT_OK(flash->Read(flash, OemData.base, 0, &size, &value));
    EXPECT_EQ(value, 0xC0FFEEU);

    // Four bytes from three before the end reach one byte past the window. The next address is
    // ordinary memory, and an offset of SIZE_MAX added to the base wraps round to one byte below
    // it.
    EXPECT_STATUS(flash->Read(flash, Window.End() - 3, 0, &size, &value), EFI_INVALID_PARAMETER);
    EXPECT_STATUS(flash->Read(flash, AddressOf(&value), 0, &size, &value), EFI_INVALID_PARAMETER);
    EXPECT_STATUS(flash->Read(flash, OemData.base, SIZE_MAX, &size, &value), EFI_INVALID_PARAMETER);

    size = OemData.size;
    EXPECT_STATUS(flash->Erase(flash, OemData.base + 1, &size), EFI_INVALID_PARAMETER);
    // One erase fails and the next succeeds, so an error must not leave the service stuck.
    bed.devices.flash.cells.faults.failingErases = 1;
    EXPECT_STATUS(flash->Erase(flash, OemData.base, &size), EFI_DEVICE_ERROR);
    EXPECT_OK(flash->Erase(flash, OemData.base, &size));

    // The operating system may have moved the controller's registers onto SMRAM by now.
    bed.devices.pch.spi.Set(pci::Bar0, static_cast<uint32_t>(AddressOf(FakeMemory::Smram())));
    uint8_t count = 0;
    EXPECT_OK(flash->GetComponentCount(flash, &count));
    EXPECT_EQ(count, 1);
  });
}

// Sends one valid request, keeps its bytes, and replays them with one 32-bit field changed at a
// time.
TEST_F(BoardServices, VariableSmiRefusesRequestsThatLie) {
  constexpr VariableId Variable{u"Name", SetupVariableGuid};
  ASSERT_OK(VarLibConstructor());
  ASSERT_OK(VarLibSetVariableViaSmi(Variable, NonVolatileBootAccess, BytesOf(1)));
  ASSERT_EQ(bed.smm.raised.size(), 1U);

  void* start = nullptr;
  size_t size = 0;
  ASSERT_OK(Must(LocateProtocol<SecureVariableBufferProtocol>())->GetBuffer(&start, &size));
  const MutableByteSpan buffer = MutableBytesAt(start, size);
  // Copied before the delete and the replays, since the handler writes its status into the same
  // buffer.
  const Blob honest(buffer.begin(), buffer.end());
  // With the variable gone, finding it later would mean that an altered request was carried out.
  ASSERT_OK(DeleteVariable(Variable));

  constexpr size_t Length = offsetof(SecureVariableCommBuffer, payloadLength);
  constexpr size_t DataSize =
      sizeof(SecureVariableCommBuffer) + offsetof(SecureVariableRequest, dataSize);
  // Among these are a payload as long as the whole buffer, which leaves no room for the header, a
  // data size one above the four bytes of the int that was stored, and one so large that adding to
  // it can overflow 32 bits.
  const std::pair<size_t, uint32_t> lies[] = {
      {0, "XXXX"_signature}, {Length, size}, {Length, 34}, {DataSize, 5}, {DataSize, UINT32_MAX}};
  for (const auto& [offset, value] : lies) {
    std::ranges::copy(honest, buffer.begin());
    ASSERT_OK(WriteAt(buffer, offset, value));
    // The function number goes in the second byte of RAX and the buffer's address in RSI.
    bed.RaiseSmi(SecureVariableSwSmi,
                 {.rax = SecureVariableSmiFunction << 8, .rsi = AddressOf(start)});
    EXPECT_STATUS(Must(ReadAt<SecureVariableCommBuffer>(buffer)).status, EFI_INVALID_PARAMETER);
    EXPECT_FALSE(VariableExists(Variable));
  }
}

}  // namespace
}  // namespace qyx::test
