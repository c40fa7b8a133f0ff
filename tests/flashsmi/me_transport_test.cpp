// The transports to the management engine and to the sensor hub, and the engine's message filter.
#include "flashsmi/flash_chipset/heci.h"
#include "flashsmi/flash_chipset/me_send_filter.h"
#include "platform/uefi/status_code.h"
#include "tests/flashsmi/tool_fixture.h"

namespace qyx::test {
namespace {

using namespace flash_chipset;
using board::ManagementEngine;

class Transport : public BedTest, public EFI_SMM_STATUS_CODE_PROTOCOL {
 protected:
  Transport() : EFI_SMM_STATUS_CODE_PROTOCOL{Thunk<&Transport::Report>} {
    bed.smmProtocols.Install(Guid, static_cast<EFI_SMM_STATUS_CODE_PROTOCOL*>(this));
    bed.devices.hpet.ticksPerRead = 2'400'000;
    bed.devices.legacy.pmTimerTicksPerRead = 10'000;
  }

  EFI_STATUS Report(EFI_STATUS_CODE_TYPE, uint32_t value, uint32_t, const EFI_GUID*,
                    const EFI_STATUS_CODE_DATA*) {
    codes.push_back(value);
    return EFI_SUCCESS;
  }

  // Sends so many bytes to a client that echoes, and checks what comes back into `room` bytes.
  EFI_STATUS Echo(uint32_t device, size_t size, size_t room = SIZE_MAX) {
    codes.clear();
    Blob message(size), echo(std::min(size, room));
    for (size_t index = 0; index < size; ++index)
      message[index] = static_cast<uint8_t>(index + 0x10);
    return bed.RunInSmi([&] {
      TRY(heci.HeciSend(device, message, {1, 9}));
      size_t length = 0;
      const EFI_STATUS status = heci.HeciReceive(device, ReceiveMode::Blocking, echo, length);
      if (Succeeded(status) || status == EFI_BUFFER_TOO_SMALL) {
        EXPECT_EQ(length, size);
        EXPECT_EQ(echo, BlobAt(message.data(), echo.size()));
      }
      return status;
    });
  }

  ManagementEngine& me = bed.devices.me;
  const SmramMap smram = Must(SmramMap::Load());
  const Heci heci{smram};
  std::vector<uint32_t> codes;
};

TEST_F(Transport, CutsMessagesIntoPackets) {
  EXPECT_OK(Echo(0, 124));
  EXPECT_STATUS(Echo(0, 125, 6), EFI_BUFFER_TOO_SMALL);
  me.depth = 255;
  EXPECT_OK(Echo(0, 600));
  EXPECT_THAT(me.packetHeaders.Entries(),
              ElementsAre(0x807C0109, 0x007C0109, 0x80010109, 0x01FC0109, 0x805C0109));
  EXPECT_EQ(me.resetCount, 0u);
}

TEST_F(Transport, ResetsAndReportsAnEngineThatFails) {
  const struct {
    void (*fault)(ManagementEngine& me);
    EFI_STATUS status;
    std::vector<uint32_t> codes;
    uint32_t resets;
  } cases[] = {
      {[](ManagementEngine& me) { me.ready = false; }, EFI_SUCCESS, {}, 1},
      {[](ManagementEngine& me) { me.ready = me.survivesReset = false; },
       EFI_NOT_READY,
       {0x03008712, 0x03008306},
       1},
      {[](ManagementEngine& me) { me.takesPackets = false; }, EFI_TIMEOUT, {0x03008312}, 1},
      {[](ManagementEngine& me) { me.replies = false; }, EFI_NO_RESPONSE, {0x03008210}, 0},
      {[](ManagementEngine& me) { me.depth = 1; }, EFI_DEVICE_ERROR, {0x03008307}, 1},
      {[](ManagementEngine& me) { me.config.Set(heci::FirmwareStatus1, 0x20000u); },
       EFI_UNSUPPORTED,
       {0x03008303},
       0},
      {[](ManagementEngine& me) { me.config.Set(pci::DeviceId, uint16_t{0xFFFF}); },
       EFI_DEVICE_ERROR,
       {0x03008307},
       0},
      {[](ManagementEngine& me) { me.config.Set(pci::Bar0, AddressOf(FakeMemory::Smram())); },
       EFI_DEVICE_ERROR,
       {0x03008307},
       0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    row.fault(me = {});
    EXPECT_STATUS(Echo(0, 200), row.status);
    EXPECT_EQ(codes, row.codes);
    EXPECT_EQ(me.resetCount, row.resets);
  }

  // A counter that has stopped still ends each wait, which would otherwise hold the SMI for ever.
  me = {};
  me.ready = me.survivesReset = false;
  bed.devices.hpet.ticksPerRead = 0;
  EXPECT_STATUS(Echo(0, 200), EFI_NOT_READY);
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x03008712, 0x03008306}));
}

TEST_F(Transport, SendsOnlyWhatTheEnginesModeTakes) {
  const std::tuple<uint32_t, uint32_t, MeRoute, bool> cases[] = {
      {0x00002, 0x01F0, {0, 7}, true},  {0x00002, 0x0110, {0, 7}, false},
      {0x00002, 0x0110, {0, 0}, true},  {0x00002, 0x0110, {1, 32}, true},
      {0x00002, 0x0005, {0, 7}, true},  {0x03000, 0x01F0, {0, 7}, false},
      {0x03000, 0x8CFF, {0, 7}, true},  {0x30000, 0x0B00, {0, 7}, true},
      {0x30000, 0x04F0, {0, 7}, false}, {0x50000, 0x04F0, {0, 7}, true},
      {0x00020, 0x10FF, {0, 7}, false}};
  for (const auto& [status, message, route, allowed] : cases) {
    me.config.Set(heci::FirmwareStatus1, status);
    EXPECT_EQ(IsMeSendAllowed(BytesOf(message), route), allowed) << status << " " << message;
  }
}

TEST_F(Transport, BringsUpTheSensorHub) {
  board::SensorHub& hub = bed.devices.sensorHub;
  EXPECT_OK(Echo(IshDevice, 124));
  EXPECT_STATUS(Echo(IshDevice, 70, 5), EFI_BUFFER_TOO_SMALL);
  EXPECT_STATUS(Echo(IshDevice, 125), EFI_UNSUPPORTED);
  EXPECT_EQ(hub.resetCount, 2u);
  hub.answers = false;
  EXPECT_STATUS(Echo(IshDevice, 4), EFI_TIMEOUT);

  hub.config.Set(pci::Bar0, AddressOf(FakeMemory::Smram()));
  size_t length = 0;
  EXPECT_STATUS(heci.HeciReceive(IshDevice, ReceiveMode::Blocking, {}, length), EFI_NOT_READY);
  EXPECT_STATUS(Echo(IshDevice, 4), EFI_TIMEOUT);
}

}  // namespace
}  // namespace qyx::test
