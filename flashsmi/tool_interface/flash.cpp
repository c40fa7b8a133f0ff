#include "flashsmi/tool_interface/flash.h"

#include "library/spi_flash/descriptor.h"
#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {
namespace {

constexpr uint64_t FourGiB = uint64_t{1} << 32;
constexpr BitField SecondDensity{4, 4};
constexpr uint32_t SmallestComponent = 512 * KiB;

}  // namespace

void Flash::Start() {
  const auto total = SpiGetTotalFlashSize();
  const auto densities = SpiGetComponentDensity();
  // Without the descriptor, tools reach no flash.
  if (!total || !densities)
    return;
  size_ = std::min(*total, FourGiB);
  secondComponentSize_ = SmallestComponent << SecondDensity.Get(*densities);
}

Result<FlashAccessProtocol*> Flash::Locate() {
  protocol_ = TRY(LocateProtocol<FlashAccessProtocol>());
  return protocol_;
}

AddressRange Flash::Range() const { return {FourGiB - size_, size_}; }

uint64_t Flash::ToolAddress(uint64_t address) {
  FlashAccessProtocol* access = Protocol().ValueOr(nullptr);
  uint32_t converted = 0;
  if (access == nullptr || Failed(access->ConvertAddress(access, address, &converted)))
    return address;
  return converted;
}

EFI_STATUS Flash::Read(uint64_t address, uint64_t offset, MutableByteSpan bytes) {
  FlashAccessProtocol* access = TRY(Protocol());
  size_t size = bytes.size();
  TRY(access->Read(access, address, offset, &size, bytes.data()));
  return size == bytes.size() ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS Flash::Erase(AddressRange range) {
  FlashAccessProtocol* access = TRY(Protocol());
  size_t size = range.size;
  return access->Erase(access, range.base, &size);
}

EFI_STATUS Flash::Write(uint64_t address, ByteSpan bytes) {
  FlashAccessProtocol* access = TRY(Protocol());
  size_t size = bytes.size();
  return access->Write(access, address, &size, bytes.data());
}

void Flash::DisableAccess() {
  if (const auto access = Protocol())
    *(*access)->AccessEnable = 0;
}

}  // namespace qyx::tool_interface
