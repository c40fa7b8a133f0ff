#include "library/spi_flash/spi_flash.h"

#include <algorithm>

#include "include/bios_guard.h"
#include "include/flash_device_map.h"
#include "include/pcd_tokens.h"
#include "include/pch_spi.h"
#include "library/spi_flash/sfdp.h"
#include "library/variable/runtime_pointer.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/dxe_services.h"

namespace qyx {
namespace {

constexpr size_t MaxSpiWriteLength = 4 * KiB;

// So that the operating system maps the window for runtime drivers. Reading it works without that.
void MarkWindowAsRuntime(AddressRange window) {
  const auto* dxe = static_cast<EFI_DXE_SERVICES*>(FindConfigurationTable(DXE_SERVICES_TABLE_GUID));
  const uint64_t base = AlignDown(window.base, EFI_PAGE_SIZE);
  EFI_GCD_MEMORY_SPACE_DESCRIPTOR descriptor;
  if (dxe == nullptr || Failed(dxe->GetMemorySpaceDescriptor(base, &descriptor)))
    return;
  (void)dxe->SetMemorySpaceAttributes(base, AlignUp(window.size, EFI_PAGE_SIZE),
                                      descriptor.Attributes | EFI_MEMORY_RUNTIME);
}

class SpiFlashLibrary {
 public:
  explicit SpiFlashLibrary(const SpiFlashSettings& settings) : settings_(settings) {}

  EFI_STATUS Start() {
    biosOffset_ = TRY(SpiReadBiosRegionOffset());
    descriptorBase_ =
        static_cast<uint32_t>(FlashEndAddress - TRY(SpiGetTotalFlashSize()) + biosOffset_);
    // A platform without the token has no driver that wants to know.
    (void)SetPcd(FlashBasePcd, descriptorBase_);
    TRY(SpiBuildRegionTable(regions_));
    SpiLocateServices();
    if (InSmm())
      return EFI_SUCCESS;

    MarkWindowAsRuntime(settings_.window);
    TRY(RuntimePointerLibConstructor());
    // The service is the only pointer that the runtime path follows: the part is reached by its
    // linear addresses, and the bases and offsets are numbers, not pointers into this image.
    spi_.Register();
    return exitBootServices_.CreateInGroup(EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, TPL_NOTIFY,
                                           [this] { atRuntime_ = true; });
  }

  FlashAccessMode AccessMode() const { return settings_.accessMode; }
  uint32_t BiosOffset() const { return biosOffset_; }
  const SpiRegionTable& Regions() const { return regions_; }

  uint64_t FlashBase() const {
    return AccessMode() == FlashAccessMode::DescriptorBase ? descriptorBase_
                                                           : settings_.window.base;
  }

  // The offset in the flash of a range that may be changed.
  Result<uint32_t> LinearAddress(AddressRange range) const {
    const AddressRange flash{FlashBase() - biosOffset_, biosOffset_ + settings_.window.size};
    if (!flash.Contains(range.base) || !flash.Contains(range) ||
        range.base >= settings_.window.End())
      return EFI_INVALID_PARAMETER;
    return static_cast<uint32_t>(range.base - flash.base);
  }

  Result<PchSpiProtocol*> Spi() {
    SpiLocateServices();
    if (spi_.value == nullptr)
      return EFI_UNSUPPORTED;
    return spi_.value;
  }

  // Null unless BIOS Guard is present and guards this address.
  BiosGuardProtocol* GuardOf(uint64_t address) {
    SpiLocateServices();
    const AddressRange biosRegion{FlashBase(), settings_.window.size};
    return biosRegion.Contains(address) ? biosGuard_ : nullptr;
  }

 private:
  // Also at each use, because the chipset's drivers may be dispatched after this image.
  void SpiLocateServices() {
    if (InSmm()) {
      spi_.value = FindProtocol<PchSmmSpiProtocol>();
      biosGuard_ = FindProtocol<BiosGuardProtocol>();
    } else if (!atRuntime_) {
      spi_.value = FindProtocol<PchSpiProtocol>();
    }
  }

  SpiFlashSettings settings_;
  uint32_t biosOffset_ = 0;
  uint32_t descriptorBase_ = 0;
  SpiRegionTable regions_{};
  RuntimePointer<PchSpiProtocol*> spi_;
  BiosGuardProtocol* biosGuard_ = nullptr;
  Event exitBootServices_;
  bool atRuntime_ = false;
};

SpiFlashLibrary& Library() { return ImageState<SpiFlashLibrary>(); }

EFI_STATUS EraseThroughGuard(BiosGuardProtocol& guard, uint32_t linear, size_t length) {
  for (uint32_t done = 0; done < length; done += BiosGuardProtocol::EraseBlockSize)
    guard.Erase(&guard, linear + done);
  return guard.Execute(&guard, false);
}

// `writeChunk` takes the linear address, the length and the data.
EFI_STATUS WriteInChunks(uint32_t linear, ByteSpan source, size_t chunkSize, size_t& written,
                         auto writeChunk) {
  while (written < source.size()) {
    const auto length = static_cast<uint32_t>(std::min(chunkSize, source.size() - written));
    TRY(writeChunk(linear + static_cast<uint32_t>(written), length, &source[written]));
    written += length;
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS SpiLibConstructor(const SpiFlashSettings& settings) {
  return StartOnce<SpiFlashLibrary>(settings);
}

FlashAccessMode FlashDeviceGetAccessMode() { return Library().AccessMode(); }
uint64_t SpiGetFlashBase() { return Library().FlashBase(); }
uint32_t SpiGetBiosRegionOffset() { return Library().BiosOffset(); }
const SpiRegionTable& SpiGetRegionTable() { return Library().Regions(); }

EFI_STATUS SpiFlashErase(uint64_t address, size_t length) {
  const uint32_t linear = TRY(Library().LinearAddress({address, length}));
  const ScopeExit flush{[&] { SpiFlushCacheRange(address, length); }};
  if (BiosGuardProtocol* guard = Library().GuardOf(address))
    return EraseThroughGuard(*guard, linear, length);
  PchSpiProtocol* spi = TRY(Library().Spi());
  return spi->FlashErase(spi, PchFlashRegion::WholeFlash, linear, static_cast<uint32_t>(length));
}

EFI_STATUS SpiFlashWrite(uint64_t address, ByteSpan source, size_t& written,
                         uint64_t flushAddress) {
  written = 0;
  const uint32_t linear = TRY(Library().LinearAddress({address, source.size()}));
  const ScopeExit flush{[&] { SpiFlushCacheRange(flushAddress, source.size()); }};
  if (BiosGuardProtocol* guard = Library().GuardOf(address)) {
    return WriteInChunks(linear, source, BiosGuardProtocol::MaxWriteLength, written,
                         [guard](uint32_t at, uint32_t length, const uint8_t* data) {
                           guard->Write(guard, at, length, data);
                           return guard->Execute(guard, false);
                         });
  }
  PchSpiProtocol* spi = TRY(Library().Spi());
  return WriteInChunks(linear, source, MaxSpiWriteLength, written,
                       [spi](uint32_t at, uint32_t length, const uint8_t* data) {
                         return spi->FlashWrite(spi, PchFlashRegion::WholeFlash, at, length, data);
                       });
}

Result<uint32_t> SpiReadJedecId(uint32_t length) {
  uint32_t id = 0;
  if (length > sizeof id)
    return EFI_INVALID_PARAMETER;
  PchSpiProtocol* spi = TRY(Library().Spi());
  TRY(spi->FlashReadJedecId(spi, 0, length, MutableBytesOf(id).data()));
  return id;
}

EFI_STATUS SpiReadSfdp(SpiPartConfig& config) {
  return ReadSfdpParameters(*TRY(Library().Spi()), config);
}

}  // namespace qyx
