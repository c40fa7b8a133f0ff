// Device paths, boot options and devices for the tests of the boot-order policy.
#pragma once

#include <list>

#include "boot/boot_order_policy/boot_order_policy.h"
#include "include/setup_variable.h"
#include "platform/runtime/print.h"
#include "platform/runtime/thunk.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/file_system.h"
#include "platform/uefi/pci_io.h"
#include "platform/uefi/usb_io.h"
#include "tests/support/board/board.h"
#include "tests/support/fake_hii.h"

namespace qyx::test {

using Order = std::vector<uint16_t>;

namespace node {

inline Blob Make(uint8_t type, uint8_t subType, const Blob& payload) {
  return Join(type, subType, static_cast<uint16_t>(payload.size() + 4), payload);
}
inline Blob Messaging(uint8_t subType, const Blob& payload) {
  return Make(MESSAGING_DEVICE_PATH, subType, payload);
}
inline Blob Acpi(uint16_t product) {
  return Make(ACPI_DEVICE_PATH, ACPI_DP, Join(EISA_PNP_ID(product), 0u));
}
inline Blob Pci(uint8_t device) { return Make(HARDWARE_DEVICE_PATH, HW_PCI_DP, {0, device}); }
inline Blob Usb(uint8_t port) { return Messaging(MSG_USB_DP, {port, 0}); }
inline Blob Sata(uint8_t port) { return Messaging(MSG_SATA_DP, {port, 0, 0xFF, 0xFF, 0, 0}); }
inline Blob Wwid(std::u16string_view serialNumber) {
  return Messaging(MSG_USB_WWID_DP, Join(Blob{1, 0, 0x34, 0x12, 0x78, 0x56}, serialNumber));
}
inline Blob Partition(uint32_t number = 1, uint64_t start = 2048) {
  return Make(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP,
              Join(number, start, uint64_t{4096}, Blob(16, 0x5A), Blob{2, 2}));
}

inline const Blob UsbClass = Messaging(MSG_USB_CLASS_DP, Blob(7, 0xFF));
inline const Blob Ipv4 = Messaging(MSG_IPv4_DP, Blob(23));
inline const Blob Ipv6 = Messaging(MSG_IPv6_DP, Blob(56));
inline const Blob Optical = Make(MEDIA_DEVICE_PATH, MEDIA_CDROM_DP, Blob(20));
inline const Blob Bbs = Make(BBS_DEVICE_PATH, BBS_BBS_DP, {BBS_FLOPPY, 0, 0, 0, 0});
inline const Blob NextInstance = Make(END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, {});

}  // namespace node

inline Blob Path(const auto&... nodes) { return Join(nodes..., EndNode); }
inline DevicePathView PathView(const Blob& path) { return *DevicePathView::Parse(path); }

inline Blob SataDisk(uint8_t port = 0) {
  return Path(node::Pci(0x17), node::Sata(port), node::Partition());
}

inline Blob OptionValue(std::u16string_view description, const Blob& path, const Blob& data = {}) {
  return Join(EFI_LOAD_OPTION{LOAD_OPTION_ACTIVE, static_cast<uint16_t>(path.size())}, description,
              u'\0', path, data);
}

inline BBS_TABLE SataEntry(uint16_t type) {
  BBS_TABLE entry{};
  entry.Device = 0x17;
  entry.Class = 1;
  entry.SubClass = 6;
  entry.DeviceType = type;
  return entry;
}

inline BBS_TABLE UsbEntry(uint16_t type) {
  BBS_TABLE entry = SataEntry(type);
  entry.Class = PCI_CLASS_SERIAL;
  entry.SubClass = PCI_CLASS_SERIAL_USB;
  return entry;
}

// A mass-storage device whose serial number exists only in its second language.
struct FakeUsbDevice : EFI_USB_IO_PROTOCOL {
  FakeUsbDevice(std::u16string serialNumber, uint8_t subClass)
      : EFI_USB_IO_PROTOCOL{}, serialNumber(std::move(serialNumber)), subClass(subClass) {
    UsbGetDeviceDescriptor = Thunk<&FakeUsbDevice::Device>;
    UsbGetInterfaceDescriptor = Thunk<&FakeUsbDevice::Interface>;
    UsbGetSupportedLanguages = Thunk<&FakeUsbDevice::Languages>;
    UsbGetStringDescriptor = Thunk<&FakeUsbDevice::Text>;
  }

  EFI_STATUS Device(EFI_USB_DEVICE_DESCRIPTOR* device) {
    *device = {};
    device->IdVendor = 0x1234;
    device->IdProduct = 0x5678;
    device->StrSerialNumber = serialNumber.empty() ? 0 : 3;
    return EFI_SUCCESS;
  }
  EFI_STATUS Interface(EFI_USB_INTERFACE_DESCRIPTOR* interface) {
    *interface = {};
    interface->InterfaceNumber = 1;
    interface->InterfaceClass = 8;
    interface->InterfaceSubClass = subClass;
    return EFI_SUCCESS;
  }
  EFI_STATUS Languages(uint16_t** table, uint16_t* size) {
    *table = languages;
    *size = sizeof languages;
    return EFI_SUCCESS;
  }
  EFI_STATUS Text(uint16_t language, uint8_t /*index*/, char16_t** text) {
    if (language != languages[1])
      return EFI_NOT_FOUND;
    *text = TRY(String::From(serialNumber)).Release();
    return EFI_SUCCESS;
  }

  std::u16string serialNumber;
  uint8_t subClass;
  uint16_t languages[2] = {0x0407, 0x0409};
};

class BootMachine {
 public:
  static constexpr uint8_t UsbFloppy = 4;
  static constexpr uint8_t UsbDisk = 6;

  explicit BootMachine(TestBed& bed)
      : biosSegment(bed.hardware.Map(board::BusSpace::Memory, 0xFE000, 0x2000)), bed_(bed) {
    LoadBoardDefaults(bed);
    bed.tables.dxe.Dispatch = []() EFIAPI { return EFI_NOT_FOUND; };
  }

  EFI_STATUS Start(const boot_order::Settings& settings = {}) {
    TRY(bed_.LoadDxe([&] { return StartOnce<boot_order::BootOrderPolicy>(settings); }));
    policy = bed_.protocols.Find<BootOrderPolicyProtocol>(ImageHandle());
    return EFI_SUCCESS;
  }

  void SetOption(uint16_t number, const Blob& value) {
    std::array<char16_t, 9> name;
    bed_.variables.Set(FormatTo(name, u"Boot%04x", number), EFI_GLOBAL_VARIABLE, value);
  }
  void AddOption(uint16_t number, const Blob& path, std::u16string_view description = u"Option") {
    SetOption(number, OptionValue(description, path));
  }
  void AddLegacyOption(uint16_t number, const BBS_TABLE& entry, uint16_t index = 1,
                       std::u16string_view description = u"Legacy") {
    SetOption(number, OptionValue(description, Path(node::Bbs), Join(entry, index)));
  }

  Blob& Setup() { return bed_.variables.Find(u"Setup", SetupVariableGuid)->data; }

  EFI_HANDLE AddDevice(const Blob& path) {
    return bed_.protocols.Install(EFI_DEVICE_PATH_PROTOCOL::Guid, paths_.emplace_back(path).data());
  }
  EFI_HANDLE AddUsbDevice(const Blob& path, std::u16string serialNumber, uint8_t subClass) {
    return bed_.protocols.Install(usb_.emplace_back(std::move(serialNumber), subClass),
                                  AddDevice(path));
  }
  EFI_HANDLE AddDisk(const Blob& path, bool removable = false) {
    EFI_BLOCK_IO_PROTOCOL& disk = disks_.emplace_back();
    disk.Media = &media_.emplace_back();
    disk.Media->RemovableMedia = removable;
    return bed_.protocols.Install(disk, AddDevice(path));
  }
  EFI_HANDLE AddFileSystem(EFI_HANDLE handle) {
    return bed_.protocols.Install(fileSystem_, handle);
  }

  BootOrderPolicyProtocol* policy = nullptr;
  std::span<uint8_t> biosSegment;

 private:
  TestBed& bed_;
  FakeHii hii_;
  std::list<Blob> paths_;
  std::list<FakeUsbDevice> usb_;
  std::list<EFI_BLOCK_IO_PROTOCOL> disks_;
  std::list<EFI_BLOCK_IO_MEDIA> media_;
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL fileSystem_{};
};

}  // namespace qyx::test
