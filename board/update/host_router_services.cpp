#include "board/update/host_router_services.h"

#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {
namespace {

using Self = EFI_PCI_IO_PROTOCOL;

template <BusDirection Direction>
EFI_STATUS Transfer(AddressRange window, EFI_PCI_IO_PROTOCOL_WIDTH width, uint64_t offset,
                    size_t count, void* buffer) {
  if (width > EfiPciIoWidthUint64 || !FitsIn(offset, count << width, window.size))
    return EFI_UNSUPPORTED;
  const size_t size = size_t{1} << width;
  for (size_t done = 0; done < count * size; done += size) {
    uint8_t* item = static_cast<uint8_t*>(buffer) + done;
    uint64_t value = 0;
    if constexpr (Direction == BusDirection::Write) {
      memcpy(&value, item, size);
      backend::WriteMmio(window.base + offset + done, size, value);
    } else {
      value = backend::ReadMmio(window.base + offset + done, size);
      memcpy(item, &value, size);
    }
  }
  return EFI_SUCCESS;
}

template <BusDirection Direction>
EFI_STATUS EFIAPI TransferMemory(Self*, EFI_PCI_IO_PROTOCOL_WIDTH width, uint8_t bar,
                                 uint64_t offset, size_t count, void* buffer) {
  return bar == 0 ? Transfer<Direction>(HostRouter::Bar, width, offset, count, buffer)
                  : EFI_UNSUPPORTED;
}

template <BusDirection Direction>
EFI_STATUS EFIAPI TransferConfig(Self*, EFI_PCI_IO_PROTOCOL_WIDTH width, uint32_t offset,
                                 size_t count, void* buffer) {
  return Transfer<Direction>({HostRouter::Location.Base(), 4 * KiB}, width, offset, count, buffer);
}

// The model reaches all memory at its own address.
EFI_STATUS EFIAPI MapBuffer(Self*, EFI_PCI_IO_PROTOCOL_OPERATION, void* host, size_t*,
                            EFI_PHYSICAL_ADDRESS* device, void** mapping) {
  *device = AddressOf(host);
  *mapping = host;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI UnmapBuffer(Self*, void*) { return EFI_SUCCESS; }

EFI_STATUS EFIAPI AllocateDmaPages(Self*, EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE type, size_t pages,
                                   void** host, uint64_t) {
  EFI_PHYSICAL_ADDRESS address = 0;
  TRY(BootServices().AllocatePages(AllocateAnyPages, type, pages, &address));
  *host = PointerTo(address);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FreeDmaPages(Self*, size_t pages, void* host) {
  return BootServices().FreePages(AddressOf(host), pages);
}

EFI_STATUS EFIAPI TellLocation(Self*, size_t* segment, size_t* bus, size_t* device,
                               size_t* function) {
  *segment = 0;
  *bus = HostRouter::Location.bus;
  *device = HostRouter::Location.device;
  *function = HostRouter::Location.function;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ChangeAttributes(Self*, EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION operation,
                                   uint64_t attributes, uint64_t* result) {
  constexpr uint64_t Supported = EFI_PCI_IO_ATTRIBUTE_MEMORY | EFI_PCI_IO_ATTRIBUTE_BUS_MASTER;
  // The attributes are the bits of the command register, one byte further up.
  constexpr unsigned Shift = 8;
  constexpr Mmio16 Command = HostRouter::Location.Config16(pci::Command);
  const uint64_t bits = (attributes & Supported) >> Shift;
  switch (operation) {
    case EfiPciIoAttributeOperationSupported:
      *result = Supported;
      break;
    case EfiPciIoAttributeOperationGet:
      *result = Command.Read() << Shift;
      break;
    case EfiPciIoAttributeOperationSet:
      Command.AndThenOr(0, bits);
      break;
    case EfiPciIoAttributeOperationEnable:
      Command.Or(bits);
      break;
    case EfiPciIoAttributeOperationDisable:
      Command.Clear(bits);
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DescribeNoBar(Self*, uint8_t, uint64_t*, void**) { return EFI_UNSUPPORTED; }

}  // namespace

template <bool On>
EFI_STATUS HostRouterServices::SwitchRetimer(const EFI_GUID* id) {
  if (*id != RetimerPowerId)
    return EFI_INVALID_PARAMETER;
  router_.adapter.retimer.SetPower(On);
  return EFI_SUCCESS;
}

HostRouterServices::HostRouterServices(HostRouter& router)
    : EFI_PCI_IO_PROTOCOL{.Mem = {TransferMemory<BusDirection::Read>,
                                  TransferMemory<BusDirection::Write>},
                          .Pci = {TransferConfig<BusDirection::Read>,
                                  TransferConfig<BusDirection::Write>},
                          .Map = MapBuffer,
                          .Unmap = UnmapBuffer,
                          .AllocateBuffer = AllocateDmaPages,
                          .FreeBuffer = FreeDmaPages,
                          .GetLocation = TellLocation,
                          .Attributes = ChangeAttributes,
                          .GetBarAttributes = DescribeNoBar},
      RetimerPowerProtocol{.PowerOn = Thunk<&HostRouterServices::SwitchRetimer<true>>,
                           .Release = Thunk<&HostRouterServices::SwitchRetimer<false>>},
      router_(router) {}

EFI_STATUS HostRouterServices::Start() {
  TRY(InstallProtocol<EFI_PCI_IO_PROTOCOL>(*this));
  return InstallProtocol<RetimerPowerProtocol>(*this);
}

}  // namespace qyx::board
