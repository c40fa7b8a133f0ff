#include "update/retimer_fmp/link/host_router.h"

#include <bit>

#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"

namespace qyx::retimer {
namespace {

constexpr size_t PowerPollMicroseconds = 1000;
constexpr size_t MostPowerPolls = 10'000;

// A response repeats the header of its request, and ends with a CRC.
using WriteResponse = std::array<uint32_t, ControlPacket::HeaderDwords + 1>;
using ReadResponse = std::array<uint32_t, ControlPacket::HeaderDwords + 2>;

Result<uint32_t> ReadConfig(EFI_PCI_IO_PROTOCOL& function, uint32_t offset) {
  uint32_t value = 0;
  TRY(function.Pci.Read(&function, EfiPciIoWidthUint32, offset, 1, &value));
  return value;
}

bool IsAt(EFI_PCI_IO_PROTOCOL& candidate, PciFunction location) {
  size_t segment = 0;
  size_t bus = 0;
  size_t device = 0;
  size_t function = 0;
  return Succeeded(candidate.GetLocation(&candidate, &segment, &bus, &device, &function)) &&
         bus == location.bus && device == location.device && function == location.function;
}

Result<EFI_PCI_IO_PROTOCOL*> FindNhi(PciFunction location) {
  const auto handles = TRY(LocateHandles<EFI_PCI_IO_PROTOCOL>());
  for (EFI_HANDLE handle : handles) {
    auto* function = FindProtocol<EFI_PCI_IO_PROTOCOL>(handle);
    if (function != nullptr && IsAt(*function, location) && ReadConfig(*function, pci::VendorId))
      return function;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS EnableDecodingAndDma(EFI_PCI_IO_PROTOCOL& nhi) {
  constexpr uint64_t Wanted = EFI_PCI_IO_ATTRIBUTE_IO | EFI_PCI_IO_ATTRIBUTE_MEMORY |
                              EFI_PCI_IO_ATTRIBUTE_BUS_MASTER |
                              EFI_PCI_IO_ATTRIBUTE_DUAL_ADDRESS_CYCLE;
  uint64_t supported = 0;
  TRY(nhi.Attributes(&nhi, EfiPciIoAttributeOperationSupported, 0, &supported));
  return nhi.Attributes(&nhi, EfiPciIoAttributeOperationEnable, supported & Wanted, nullptr);
}

enum class Power : uint8_t { Off, On };

EFI_STATUS ForceTbtPower(EFI_PCI_IO_PROTOCOL& nhi, Power power) {
  uint32_t control = TRY(ReadConfig(nhi, nhi::PowerControl));
  control = power == Power::On ? control | nhi::ForcePower : control & ~nhi::ForcePower;
  TRY(nhi.Pci.Write(&nhi, EfiPciIoWidthUint32, nhi::PowerControl, 1, &control));
  if (power == Power::Off)
    return EFI_SUCCESS;

  for (size_t poll = 0; poll < MostPowerPolls; ++poll) {
    if ((TRY(ReadConfig(nhi, nhi::PowerStatus)) & nhi::FirmwareReady) != 0)
      return EFI_SUCCESS;
    Stall(PowerPollMicroseconds);
  }
  return EFI_TIMEOUT;
}

}  // namespace

EFI_STATUS HostRouterTransport::OpenHostRouterTransport(PciFunction location) {
  nhi_ = TRY(FindNhi(location));
  const EFI_STATUS status = Connect();
  if (Failed(status))
    CloseHostRouterTransport();
  return status;
}

EFI_STATUS HostRouterTransport::Connect() {
  // The function may be enabled already. If it is not, the first packet fails.
  (void)EnableDecodingAndDma(*nhi_);
  TRY(ForceTbtPower(*nhi_, Power::On));
  TRY(rings_.emplace(*nhi_).SetupNhiRings());

  if ((TRY(rings_->NhiMmioRead(nhi::FirmwareStatus)) & nhi::IcmEnabled) == 0)
    return EFI_SUCCESS;
  TRY(rings_->SendFrame(Pdf::IcmRequest, ControlPacket::IcmDriverReady().Frame()));
  return rings_->ReceiveFrame(Pdf::IcmResponse);
}

void HostRouterTransport::CloseHostRouterTransport() {
  rings_.reset();
  if (nhi_ != nullptr)
    (void)ForceTbtPower(*std::exchange(nhi_, nullptr), Power::Off);
}

Result<uint32_t> HostRouterTransport::ReadRouterConfig(ConfigAddress address) {
  TRY(rings_->SendFrame(Pdf::Read, ControlPacket::ReadRequest(address).Frame()));
  ReadResponse response;
  TRY(rings_->ReceiveFrame(Pdf::Read, MutableBytesOf(response)));
  return std::byteswap(response[ControlPacket::HeaderDwords]);
}

EFI_STATUS HostRouterTransport::WriteRouterConfig(ConfigAddress address,
                                                  std::span<const uint32_t> data) {
  if (data.empty() || data.size() > ControlPacket::MostDataDwords)
    return EFI_INVALID_PARAMETER;
  TRY(rings_->SendFrame(Pdf::Write, ControlPacket::WriteRequest(address, data).Frame()));
  WriteResponse response;
  return rings_->ReceiveFrame(Pdf::Write, MutableBytesOf(response));
}

}  // namespace qyx::retimer
