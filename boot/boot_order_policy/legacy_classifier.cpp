#include "boot/boot_order_policy/legacy_classifier.h"

#include "boot/boot_library/paths.h"
#include "platform/hardware/io.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/pci_io.h"

namespace qyx::boot_order {
namespace {

using enum BootTypeCode;

bool IsOnPortOf(const InternalDisk& row, const LegacyOptionData& device) {
  // Entries 1 to 8 are the four drives of each of two IDE controllers. Later ones name their port.
  constexpr uint16_t LastIdeIndex = 8;
  constexpr uint16_t DrivesPerController = 4;
  constexpr std::array<uint16_t, InternalDisk::PortCount> IdeIndexOfPort = {1, 3, 2, 4, 1, 3};
  constexpr BitField SataPort{28, 4};

  if (row.port >= InternalDisk::PortCount)
    return false;
  const BBS_TABLE entry = device.entry;
  if (device.bbsIndex > LastIdeIndex)
    return SataPort.Get(entry.InitPerReserved) == row.port;
  const uint16_t index = IdeIndexOfPort[row.port];
  return entry.Bus == row.bus && entry.Device == row.device && entry.Function == row.function &&
         (device.bbsIndex == index || device.bbsIndex == index + DrivesPerController);
}

BootTypeCode ClassifyFixedDisk(const LegacyOptionData& device, InternalDisks internalDisks) {
  for (const BootTypeCode key : {LegacyInternalDisk, LegacySecondDisk}) {
    for (const InternalDisk& row : internalDisks) {
      if (row.key == key && IsOnPortOf(row, device))
        return key;
    }
  }
  return LegacyHardDisk;
}

// The answer of a disk to the SCSI command INQUIRY.
struct InquiryData {
  uint8_t header[8];
  std::array<uint8_t, 8 + 16> vendorAndProduct;
  uint8_t rest[224];
};

// The boot manager may have trimmed the name and put in front of it the label that
// PrefixLegacyDescription gives a USB disk. Any other text around the name is another device's.
bool IsNamedIn(EFI_DISK_INFO_PROTOCOL& disk, StringView description) {
  InquiryData data{};
  uint32_t size = sizeof data;
  if (Failed(disk.Inquiry(&disk, &data, &size)))
    return false;
  std::array<char16_t, sizeof data.vendorAndProduct> text;
  std::ranges::copy(data.vendorAndProduct, text.begin());
  const StringView name = boot_library::TrimSpaces(ViewOf(text.data(), text.size()));
  StringView named = boot_library::TrimSpaces(description);
  if (const StringView label = LabelOf(LegacyUsbHardDisk).ValueOr({}); named.starts_with(label))
    named.remove_prefix(label.size());
  return !name.empty() && named == name;
}

// When no disk has that name, the last one decides.
Result<BootTypeCode> ClassifyUsbDisk(StringView description) {
  BootTypeCode code = LegacyHardDisk;
  for (EFI_HANDLE handle : TRY(LocateHandles<EFI_BLOCK_IO_PROTOCOL>())) {
    const auto* blocks = FindProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    if (blocks == nullptr || FindProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle) == nullptr)
      continue;
    auto* disk = FindProtocol<EFI_DISK_INFO_PROTOCOL>(handle);
    const bool isUsb = disk != nullptr && disk->Interface == EFI_DISK_INFO_USB_INTERFACE_GUID;
    code = isUsb && blocks->Media->RemovableMedia ? LegacyRemovableUsbDisk : LegacyUsbHardDisk;
    if (isUsb && IsNamedIn(*disk, description))
      break;
  }
  return code;
}

}  // namespace

BootTypeCode LegacyClassifier::ClassifyDevice(const LegacyOptionData& device,
                                              InternalDisks internalDisks) {
  const BBS_TABLE entry = device.entry;
  switch (entry.DeviceType) {
    case BBS_FLOPPY:
      return IsUsb(entry) ? LegacyUsbFloppy : LegacyFloppy;
    case BBS_HARDDISK:
      return IsUsb(entry) ? LegacyUsbHardDisk : ClassifyFixedDisk(device, internalDisks);
    case BBS_CDROM:
      return IsUsb(entry) ? LegacyUsbOptical : LegacyOptical;
    default:
      return BootTypeCode{entry.DeviceType};
  }
}

BootTypeCode LegacyClassifier::ClassifyNewDevice(const LegacyOptionData& device,
                                                 InternalDisks internalDisks) {
  const BBS_TABLE entry = device.entry;
  if (entry.DeviceType != BBS_HARDDISK)
    return BootTypeCode{entry.DeviceType};
  return IsUsb(entry) ? LegacyUsbDevice : ClassifyFixedDisk(device, internalDisks);
}

Result<BootTypeCode> LegacyClassifier::ClassifyBbsEntry(const LegacyOptionData& device,
                                                        StringView description,
                                                        InternalDisks internalDisks) {
  if (device.entry.DeviceType == BBS_HARDDISK && IsUsb(device.entry))
    return ClassifyUsbDisk(description);
  return ClassifyDevice(device, internalDisks);
}

LegacyClassifier::CsmAge LegacyClassifier::FindCsmAge() {
  constexpr AddressRange TableArea{0xFE000, 0x2000};
  constexpr uint64_t TableAlignment = 16;
  constexpr uint32_t TableSignature = 0x24454649;  // "$EFI", read from the high byte down.
  constexpr uint64_t VersionOffset = 32;
  constexpr uint16_t FirstNewVersion = 5202;

  for (uint64_t table = TableArea.base; table < TableArea.End(); table += TableAlignment) {
    if (Mmio32{table}.Read() == TableSignature)
      return Mmio16{table + VersionOffset}.Read() < FirstNewVersion ? CsmAge::Old : CsmAge::New;
  }
  return CsmAge::Undetermined;
}

bool LegacyClassifier::IsUsb(const BBS_TABLE& entry) {
  if (!csmAge_)
    csmAge_ = FindCsmAge();
  const bool inOrder = entry.Class == PCI_CLASS_SERIAL && entry.SubClass == PCI_CLASS_SERIAL_USB;
  const bool swapped = entry.Class == PCI_CLASS_SERIAL_USB && entry.SubClass == PCI_CLASS_SERIAL;
  return (inOrder && csmAge_ != CsmAge::Old) || (swapped && csmAge_ != CsmAge::New);
}

}  // namespace qyx::boot_order
