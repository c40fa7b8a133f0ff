#include "flashsmi/flash_chipset/me_region.h"

#include "flashsmi/flash_chipset/me_status.h"
#include "include/me_host_interface.h"
#include "library/chipset/timer.h"
#include "platform/runtime/protocol.h"

namespace qyx::flash_chipset {
namespace {

constexpr uint8_t MeRegionNumber = 2;
constexpr uint8_t LargestSizeCode = 10;

constexpr MeRoute FixedClient{.hostAddress = 0, .meAddress = heci::FixedClient};
constexpr int UnlockPolls = 5;
constexpr uint64_t UnlockPollMicroseconds = 1'000'000;

Result<uint64_t> FlashSize(FlashAccessProtocol& flash) {
  FlashDeviceContext part{};
  TRY(flash.GetFlashInfo(&flash, &part));
  if (part.sizeCode > LargestSizeCode)
    return uint64_t{part.blockSize} * part.blockCount * FlashBlockUnit;
  uint8_t components = 1;
  (void)flash.GetComponentCount(&flash, &components);
  return (components == 2 ? 128 * KiB : 64 * KiB) << part.sizeCode;
}

}  // namespace

bool OverlapsMeRegion(AddressRange range) {
  auto* flash = FindProtocol<FlashAccessProtocol>();
  SpiRegionTable regions{};
  if (flash == nullptr || Failed(flash->GetRegionTable(flash, &regions)))
    return false;
  const auto size = FlashSize(*flash);
  if (!size)
    return false;
  // The flash ends at 4 GB.
  const AddressRange linear{static_cast<uint32_t>(range.base + *size), range.size};
  for (const SpiRegionEntry& row : std::span{regions}.first(regions.size() - 1)) {
    if (row.region == SpiRegionEntry::EndOfTable)
      break;
    if (row.region == MeRegionNumber)
      return linear.Overlaps({row.base, row.size});
  }
  return false;
}

EFI_STATUS MeRegion::Unlock() {
  if (isUnlocked_)
    return EFI_SUCCESS;
  const Result<uint32_t> objection = MeUnlockQuery();
  if (objection && *objection != 0)
    return EFI_UNSUPPORTED;
  if (objection)
    (void)MeUnlockRequest();
  return EFI_SUCCESS;
}

Result<uint32_t> MeRegion::MeUnlockQuery() const {
  std::array<uint32_t, 2> message{heci::UnlockQuery};
  size_t replyLength = 0;
  TRY(heci_.MeSendAndReceive(MainHeciDevice, MutableBytesOf(message), sizeof heci::UnlockQuery,
                             replyLength, FixedClient));
  return message[1];
}

EFI_STATUS MeRegion::MeUnlockRequest() {
  if (TRY(GetMeState()) != MeState::Normal || !IsMeInManufacturingMode())
    return EFI_UNSUPPORTED;
  TRY(heci_.HeciSend(MainHeciDevice, BytesOf(heci::UnlockRequest), FixedClient));
  for (int poll = 0; poll < UnlockPolls; ++poll) {
    if (GetMeState().ValueOr(MeState::Failed) == MeState::Disabled) {
      isUnlocked_ = true;
      return EFI_SUCCESS;
    }
    PmTimerStall(UnlockPollMicroseconds);
  }
  return EFI_TIMEOUT;
}

}  // namespace qyx::flash_chipset
