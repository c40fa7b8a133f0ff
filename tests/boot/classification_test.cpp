#include "tests/boot/boot_machine.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using enum BootTypeCode;
using namespace boot_order;
using namespace node;

constexpr InternalDisk OemDisks[] = {
    {LegacySecondDisk, 0, 0x17, 0, 2},
    {LegacyInternalDisk, 0, 0x17, 0, 1},
    {LegacyInternalDisk, 0, 0x18, 0, 6},  // No port from 6 on names an internal disk.
    {None, 0, 0, 0, 0},
    {LegacyInternalDisk, 0, 0x17, 0, 3},
};

constexpr Settings WithOemDisks{.OemInternalDisks = [](InternalDisks& disks) {
  disks = OemDisks;
  return EFI_MEDIA_CHANGED;
}};

class ClassificationTest : public BedTest {
 protected:
  void SetUp() override { ASSERT_OK(machine.Start(WithOemDisks)); }

  BootTypeCode CodeOf(const Blob& path, const Settings& settings = {}) {
    machine.AddOption(0xAB1F, path);
    return Must(Classifier{settings}.ClassifyBootOption(0xAB1F)).code;
  }
  BootTypeCode CodeOf(const BBS_TABLE& entry, uint16_t index = 1, const Settings& settings = {},
                      std::u16string_view description = u"Legacy") {
    machine.AddLegacyOption(1, entry, index, description);
    return Must(Classifier{settings}.ClassifyBootOption(1)).code;
  }

  BootMachine machine{bed};
};

TEST_F(ClassificationTest, TellsUefiDevicesByTheirPaths) {
  machine.AddDisk(Path(Pci(0x14), Usb(1)), /*removable=*/true);
  machine.AddDisk(Path(Pci(0x14), Usb(2)));
  machine.AddFileSystem(machine.AddUsbDevice(Path(Pci(0x14), Usb(3)), u"", machine.UsbFloppy));
  machine.AddFileSystem(machine.AddUsbDevice(Path(Pci(0x14), Usb(4)), u"", machine.UsbDisk));
  machine.AddUsbDevice(Path(Pci(0x14), Usb(5)), u"STICK", machine.UsbDisk);
  machine.AddFileSystem(machine.AddDisk(Path(Pci(0x14), Usb(5), Partition()), /*removable=*/true));

  const std::pair<Blob, BootTypeCode> cases[] = {
      {Path(Acpi(0x0A03), Pci(0x1F), Acpi(0x0604)), UefiFloppy},
      {SataDisk(1), UefiHardDisk},
      {SataDisk(0xFF), UefiHardDisk},
      {Path(Partition()), UefiHardDisk},
      {Path(Pci(0x17), Sata(1), Optical), UefiOptical},
      {Path(Pci(0x1F), Ipv4), UefiNetwork},
      {Path(Pci(0x14), Usb(2), Ipv6), UefiNetwork},
      {Path(UsbClass), UefiUsbClass},
      {Path(Pci(0x14), Usb(1), Partition()), UefiRemovableUsbDisk},
      {Path(Pci(0x14), Usb(2), Partition()), UefiUsbHardDisk},
      {Path(Pci(0x14), Usb(2), Optical), UefiUsbOptical},
      {Path(Usb(3)), UefiUsbFloppy},
      {Path(Pci(0x14), Usb(4)), UefiUnclassified},
      {Path(Wwid(u"STICK"), Partition()), UefiRemovableUsbDisk},
      {Path(Wwid(u"OTHER")), UefiUnclassified},
      {Path(Acpi(0x0A03), Pci(0x17), Sata(0)), UefiUnclassified},
      {Path(), UefiUnclassified},
  };
  for (const auto& [path, code] : cases)
    EXPECT_EQ(CodeOf(path), code) << testing::PrintToString(path);
}

TEST_F(ClassificationTest, TheOemTableNamesTheInternalDisks) {
  EXPECT_EQ(CodeOf(SataDisk(1), WithOemDisks), UefiInternalDisk);
  EXPECT_EQ(CodeOf(SataDisk(2), WithOemDisks), UefiSecondDisk);
  EXPECT_EQ(CodeOf(SataDisk(3), WithOemDisks), UefiHardDisk) << "it lies behind the table's end";
  EXPECT_EQ(CodeOf(SataDisk(6), WithOemDisks), UefiHardDisk);

  BBS_TABLE disk = SataEntry(BBS_HARDDISK);
  const BootTypeCode byIndex[] = {LegacyHardDisk,     LegacyHardDisk,     LegacySecondDisk,
                                  LegacyInternalDisk, LegacyHardDisk,     LegacyHardDisk,
                                  LegacySecondDisk,   LegacyInternalDisk, LegacyHardDisk};
  for (size_t index = 0; index < std::size(byIndex); ++index)
    EXPECT_EQ(CodeOf(disk, static_cast<uint16_t>(index), WithOemDisks), byIndex[index]) << index;

  disk.Device = 0x18;
  disk.InitPerReserved = 0x2000'0000;
  EXPECT_EQ(CodeOf(disk, 3, WithOemDisks), LegacyHardDisk);
  EXPECT_EQ(CodeOf(disk, 9, WithOemDisks), LegacySecondDisk);
  EXPECT_EQ(CodeOf(disk, 9), LegacyHardDisk);
  disk.InitPerReserved = 0x6000'0000;
  EXPECT_EQ(CodeOf(disk, 9, WithOemDisks), LegacyHardDisk);
}

TEST_F(ClassificationTest, TellsLegacyDevicesByTheirEntries) {
  const std::pair<BBS_TABLE, BootTypeCode> cases[] = {
      {SataEntry(BBS_FLOPPY), LegacyFloppy},
      {UsbEntry(BBS_FLOPPY), LegacyUsbFloppy},
      {SataEntry(BBS_HARDDISK), LegacyHardDisk},
      {UsbEntry(BBS_HARDDISK), LegacyHardDisk},  // No disk is connected.
      {SataEntry(BBS_CDROM), LegacyOptical},
      {UsbEntry(BBS_CDROM), LegacyUsbOptical},
      {SataEntry(BBS_EMBED_NETWORK), LegacyNetwork},
      {SataEntry(BBS_BEV_DEVICE), LegacyBootEntryVector},
  };
  for (const auto& [entry, code] : cases)
    EXPECT_EQ(CodeOf(entry), code);
}

TEST_F(ClassificationTest, TheVersionOfTheCsmTellsHowToReadTheClass) {
  const BBS_TABLE inOrder = UsbEntry(BBS_CDROM);
  BBS_TABLE swapped = inOrder;
  swapped.Class = inOrder.SubClass;
  swapped.SubClass = inOrder.Class;
  const auto codes = [&] { return std::pair{CodeOf(inOrder), CodeOf(swapped)}; };

  EXPECT_EQ(codes(), std::pair(LegacyUsbOptical, LegacyUsbOptical));
  ASSERT_OK(WriteAt(machine.biosSegment, 0x1230, uint32_t{0x24454649}));
  ASSERT_OK(WriteAt(machine.biosSegment, 0x1250, uint16_t{5201}));
  EXPECT_EQ(codes(), std::pair(LegacyOptical, LegacyUsbOptical));
  ASSERT_OK(WriteAt(machine.biosSegment, 0x1250, uint16_t{5202}));
  EXPECT_EQ(codes(), std::pair(LegacyUsbOptical, LegacyOptical));
}

TEST_F(ClassificationTest, FindsALegacyUsbDiskByItsName) {
  EFI_DISK_INFO_PROTOCOL stick{};
  stick.Interface = EFI_DISK_INFO_USB_INTERFACE_GUID;
  stick.Inquiry = [](EFI_DISK_INFO_PROTOCOL*, void* data, uint32_t* size) EFIAPI {
    return WriteBytesAt(MutableBytesAt(data, *size), 8, BytesOf("Maker   Stick           "));
  };
  bed.protocols.Install(stick, machine.AddDisk(Path(Usb(1)), /*removable=*/true));
  machine.AddDisk(Path(Sata(1)), /*removable=*/true);

  const BBS_TABLE entry = UsbEntry(BBS_HARDDISK);
  EXPECT_EQ(CodeOf(entry, 1, {}, u"Maker   Stick           "), LegacyRemovableUsbDisk);
  EXPECT_EQ(CodeOf(entry, 1, {}, u"USB HDD     : Maker   Stick"), LegacyRemovableUsbDisk);
  EXPECT_EQ(CodeOf(entry, 1, {}, u"Another"), LegacyUsbHardDisk);
  // A name that only ends another's, or a label of another kind, names another device.
  EXPECT_EQ(CodeOf(entry, 1, {}, u"Big Maker   Stick"), LegacyUsbHardDisk);
  EXPECT_EQ(CodeOf(entry, 1, {}, u"SATA HDD    : Maker   Stick"), LegacyUsbHardDisk);
}

TEST_F(ClassificationTest, LabelsLegacyDescriptions) {
  const std::tuple<BBS_TABLE, uint16_t, std::u16string_view> cases[] = {
      {SataEntry(BBS_HARDDISK), 3, u"Internal HDD: A B"},
      {SataEntry(BBS_HARDDISK), 2, u"SATA HDD    : A B"},
      {SataEntry(BBS_HARDDISK), 1, u"SATA HDD    : A B"},
      {SataEntry(BBS_CDROM), 1, u"SATA ODD    : A B"},
      {UsbEntry(BBS_HARDDISK), 3, u"USB HDD     : A B"},
      {UsbEntry(BBS_CDROM), 1, u"USB ODD     : A B"},
      {UsbEntry(BBS_FLOPPY), 1, u"USB FDD     : A B"},
      {SataEntry(BBS_BEV_DEVICE), 1, u"Network Boot: A B"},
      {SataEntry(BBS_FLOPPY), 1, u"  A B "},
      {SataEntry(0x0102), 1, u"  A B "},
  };
  for (const auto& [entry, index, expected] : cases) {
    const LeakCheck leaks;
    char16_t* description = Must(String::From(u"  A B ")).Release();
    EXPECT_STATUS(machine.policy->PrefixLegacyDescription(&description, &entry, index),
                  expected.contains(u':') ? EFI_SUCCESS : EFI_UNSUPPORTED);
    EXPECT_EQ(String::Adopt(description), expected);
  }
  EXPECT_STATUS(machine.policy->PrefixLegacyDescription(nullptr, nullptr, 0), EFI_UNSUPPORTED);
}

}  // namespace
}  // namespace qyx::test
