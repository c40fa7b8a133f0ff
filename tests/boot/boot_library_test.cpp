#include "boot/boot_library/boot_library_strings.h"
#include "boot/boot_library/connect.h"
#include "boot/boot_library/consoles.h"
#include "boot/boot_library/paths.h"
#include "boot/boot_library/usb_wwid.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/list.h"
#include "platform/uefi/driver_binding.h"
#include "tests/boot/boot_machine.h"
#include "tests/support/expect.h"
#include "tests/support/fake_console.h"

namespace qyx::test {
namespace {

using namespace boot_library;
using namespace node;

Blob Content(const DevicePath& path) { return BlobOf(path.View().AllBytes()); }

// Starts on one controller, and calls `onStart` then.
struct FakeDriver : EFI_DRIVER_BINDING_PROTOCOL {
  FakeDriver(EFI_HANDLE controller, std::function<void()> onStart)
      : EFI_DRIVER_BINDING_PROTOCOL{}, controller(controller), onStart(std::move(onStart)) {
    Supported = Thunk<&FakeDriver::Probe>;
    Start = Thunk<&FakeDriver::Run>;
  }
  EFI_STATUS Probe(EFI_HANDLE handle, const EFI_DEVICE_PATH_PROTOCOL*) {
    return handle == controller ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  EFI_STATUS Run(EFI_HANDLE, const EFI_DEVICE_PATH_PROTOCOL*) {
    onStart();
    return EFI_SUCCESS;
  }

  EFI_HANDLE controller;
  std::function<void()> onStart;
};

struct FakePciFunction : EFI_PCI_IO_PROTOCOL {
  explicit FakePciFunction(uint32_t classCode)
      : EFI_PCI_IO_PROTOCOL{}, config{0, 0, classCode << 8} {
    Pci.Read = Thunk<&FakePciFunction::Read>;
  }
  EFI_STATUS Read(EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t offset, size_t count, void* buffer) {
    return WriteBytesAt(MutableBytesAt(buffer, count), 0, BytesOf(config).subspan(offset, count));
  }

  uint32_t config[3];
};

class BootLibraryTest : public BedTest {
 protected:
  // Also records the waypoints in `trace`.
  void Start(const boot_library::Settings& settings = {}) {
    ASSERT_OK(machine.Start({.library = settings}));
    for (const auto& [waypoint, text] : {std::pair{ConInConnectBeforeWaypoint, "(in"},
                                         {ConInConnectAfterWaypoint, ")"},
                                         {ConOutConnectBeforeWaypoint, "(out"},
                                         {ConOutConnectAfterWaypoint, ")"},
                                         {ConnectAllBeforeWaypoint, "["},
                                         {ConnectAllAfterWaypoint, "]"}}) {
      ASSERT_OK(hooks.emplace_back().Register(waypoint, WaypointPriority::Low,
                                              [this, text](WaypointData&) { trace += text; }));
    }
  }

  Blob Global(std::u16string_view name) { return bed.variables.Data(name, EFI_GLOBAL_VARIABLE); }

  BootMachine machine{bed};
  std::list<WaypointHook> hooks;
  std::string trace;
};

TEST_F(BootLibraryTest, InstallsItsRecordsAndStrings) {
  Start({.skipSharedBuffer = false});
  const auto* shared = bed.protocols.Find<BootLibSharedState>();
  EXPECT_EQ(BlobOf(shared->flags), (Blob{0, 0, 1, 1, 0}));
  EXPECT_TRUE(bed.protocols.Has(BootLibSharedBuffer::Guid));

  const std::pair<EFI_STRING_ID, StringView> strings[] = {
      {2, u"EFI Floppy"}, {13, u"ABCD41WW"},          {14, u"Qyx Virtual Board"},
      {15, u"01.00.00"},  {16, u"MorvexQyx Version"}, {32, u"Esc is pressed. Go to boot options."}};
  for (const auto& [id, text] : strings)
    EXPECT_EQ(Must(GetHiiString(Library().strings, id)), text);
  EXPECT_EQ(Must(GetHiiString(Library().strings, 13, "zh-CN")), u"ABCD41WW");

  ModalToggleProtocol toggle{};
  bed.protocols.Install(toggle);
  EXPECT_EQ(Library().modalToggle, &toggle);

  // As another module that links the library.
  hooks.clear();
  bed.Unload();
  ASSERT_OK(BootLibConstructor());
  EXPECT_EQ(Library().shared, shared);
}

TEST_F(BootLibraryTest, DoesNotLoadWithoutItsStrings) {
  bed.protocols.Remove(EFI_HII_DATABASE_PROTOCOL::Guid);
  EXPECT_STATUS(machine.Start(), EFI_ABORTED);
  EXPECT_FALSE(bed.protocols.Has(BootLibSharedBuffer::Guid));
}

TEST_F(BootLibraryTest, ExpandsAWwidPathToWhereverTheDeviceIsNow) {
  Start();
  const auto plugIn = [&](uint8_t port, const char16_t* serialNumber) {
    machine.AddUsbDevice(Path(Pci(0x14), Usb(port)), serialNumber, machine.UsbDisk);
    machine.AddFileSystem(machine.AddDevice(Path(Pci(0x14), Usb(port), Partition(1))));
  };
  const Blob shortPath = Path(Wwid(u"AB"), Partition(2));
  plugIn(1, u"ABC");
  plugIn(2, u"AB");
  EXPECT_EQ(Content(Must(ExpandUsbWwidPath(PathView(shortPath)))),
            Path(Pci(0x14), Usb(2), Partition(2)));
  {
    const LeakCheck nothingIsCachedTwice;
    EXPECT_OK(ExpandUsbWwidPath(PathView(shortPath)));
  }

  bed.protocols.Remove(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid);
  EXPECT_STATUS(ExpandUsbWwidPath(PathView(shortPath)), EFI_NOT_FOUND);
  EXPECT_TRUE(IsListEmpty(Library().shared->usbWwidCache));
  plugIn(3, u"AB");
  EXPECT_EQ(Content(Must(ExpandUsbWwidPath(PathView(shortPath)))),
            Path(Pci(0x14), Usb(3), Partition(2)));
}

TEST_F(BootLibraryTest, EditsConsoleVariables) {
  Start();
  const Blob first = Path(Pci(1), Usb(1));
  const Blob second = Path(Pci(2));
  const Blob controller = Path(Pci(1));
  for (const Blob* path : {&first, &second, &first})
    ASSERT_OK(UpdateConsoleVariable(u"ConIn", PathView(*path), {}));
  EXPECT_EQ(Global(u"ConIn"), Path(Pci(1), Usb(1), NextInstance, Pci(2)));
  ASSERT_OK(UpdateConsoleVariable(u"ConIn", {}, PathView(controller)));
  EXPECT_EQ(bed.variables.writes.back(),
            (StoredVariable{u"ConIn", EFI_GLOBAL_VARIABLE, 7, second}));
  for (int time = 0; time < 2; ++time)
    EXPECT_OK(UpdateConsoleVariable(u"ConIn", {}, PathView(second)));
  EXPECT_EQ(Global(u"ConIn"), Blob{});

  ASSERT_OK(UpdateConsoleVariable(u"ErrOutDev", PathView(first), {}));
  EXPECT_EQ(bed.variables.writes.back(),
            (StoredVariable{u"ErrOutDev", EFI_GLOBAL_VARIABLE, 6, first}));
  ASSERT_OK(UpdateConsoleVariable(u"Other", PathView(first), {}));
  EXPECT_EQ(bed.variables.writes.back(), (StoredVariable{u"Other", VendorVariableGuid, 7, first}));
  EXPECT_STATUS(UpdateConsoleVariable(u"ConIn", PathView(first), PathView(first)), EFI_UNSUPPORTED);

  bed.variables.Set(u"ConOut", EFI_GLOBAL_VARIABLE, Pci(1));
  EXPECT_STATUS(ConnectConsoleVariable(u"ConOut"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Global(u"ConOut"), Pci(1));
}

TEST_F(BootLibraryTest, ConnectsAndPublishesTheConsolesAndForgetsTheMissingOnes) {
  Start();
  const FakeKeyboard keyboard{machine.AddDevice(Path(Pci(1)))};
  std::optional<FakeTextOutput> screen;
  FakeDriver video{machine.AddDevice(Path(Pci(2))),
                   [&] { screen.emplace(machine.AddDevice(Path(Pci(2), Acpi(0x0900)))); }};
  bed.protocols.Install(video);
  const Blob input = Path(UsbClass, NextInstance, Pci(1));
  bed.variables.Set(u"ConIn", EFI_GLOBAL_VARIABLE, input);
  bed.variables.Set(u"ConOut", EFI_GLOBAL_VARIABLE,
                    Path(Pci(1), Usb(9), NextInstance, Pci(2), Acpi(0x0900)));

  ASSERT_OK(ConnectConsoles());
  EXPECT_EQ(trace, "(in)(out)");
  // The first comes from the driver's start, which detects the flash part.
  EXPECT_EQ(bed.hardware.WritesToPort(0x80), (std::vector<uint64_t>{0x41, 0x16, 0x17, 0x18}));
  EXPECT_EQ(Global(u"ConIn"), input);
  EXPECT_EQ(Global(u"ConOut"), Path(Pci(2), Acpi(0x0900)));
  const EFI_SYSTEM_TABLE& table = bed.tables.system;
  EXPECT_EQ(table.ConsoleInHandle, keyboard.handle);
  EXPECT_EQ(table.ConOut, &*screen);
  EXPECT_EQ(table.StdErr, nullptr);
  EXPECT_TRUE(FakeTables::HasValidCrc(table.Hdr));

  // Without a ConOut the result is its failure, yet ErrOut is connected and all are published.
  ASSERT_OK(DeleteVariable({u"ConOut", EFI_GLOBAL_VARIABLE}));
  bed.variables.Set(u"ErrOut", EFI_GLOBAL_VARIABLE, Path(Pci(2), Acpi(0x0900)));
  bed.tables.system.ConsoleInHandle = nullptr;
  bed.tables.system.StandardErrorHandle = nullptr;
  EXPECT_STATUS(ConnectConsoles(), EFI_UNSUPPORTED);
  EXPECT_EQ(bed.hardware.WritesToPort(0x80),
            (std::vector<uint64_t>{0x41, 0x16, 0x17, 0x18, 0x16, 0x17, 0x18}));
  EXPECT_EQ(table.ConsoleInHandle, keyboard.handle);
  EXPECT_EQ(table.StdErr, &*screen);
  EXPECT_TRUE(FakeTables::HasValidCrc(table.Hdr));
}

TEST_F(BootLibraryTest, TheSwitchesChangeTheOrderAndTheWaypoints) {
  Start({.connectConOutFirst = true,
         .conInWaypoints = {.after = false},
         .connectAllWaypoints = {.before = false}});
  ConnectAllWithWaypoints();
  EXPECT_EQ(trace, "(out)(in(out)(in]");
  EXPECT_STATUS(ConnectConsoles(), EFI_UNSUPPORTED);
}

TEST_F(BootLibraryTest, RunsTheDispatcherWhenADriverIsMissing) {
  Start();
  static FakeDriver* pending;
  FakeDriver bus{machine.AddDevice(Path(Pci(1))), [&] { machine.AddDevice(Path(Pci(1), Usb(1))); }};
  pending = &bus;
  bed.tables.dxe.Dispatch = []() EFIAPI {
    if (pending == nullptr)
      return EFI_NOT_FOUND;
    Bed().protocols.Install(*std::exchange(pending, nullptr));
    return EFI_SUCCESS;
  };
  EXPECT_OK(ConnectDevicePath(PathView(Path(Pci(1), Usb(1)))));
  EXPECT_STATUS(ConnectDevicePath(PathView(Path(Pci(1), Usb(1), Usb(2)))), EFI_NOT_FOUND);
}

TEST_F(BootLibraryTest, OffersShortUsbPathsToTheHostControllers) {
  Start();
  FakePciFunction sata{0x010601};
  FakePciFunction xhci{0x0C0330};
  bed.protocols.Install(sata);
  FakeDriver bus{bed.protocols.Install(xhci), [] {}};
  bed.protocols.Install(bus);

  const Blob path = Path(UsbClass);
  EXPECT_STATUS(ConnectUsbClassPath(UsbHostKind::Ehci, PathView(path)), EFI_NOT_FOUND);
  EXPECT_OK(ConnectUsbClassPath(UsbHostKind::Any, PathView(path)));
  EXPECT_STATUS(ConnectUsbClassPath(UsbHostKind{0x30}, PathView(path)), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(ConnectUsbClassPath(UsbHostKind::Any, PathView(SataDisk())), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bed.protocols.connected, std::vector{bus.controller});
}

struct FastBootCase {
  const char* name;
  void (*prepare)(BootMachine& machine);
  bool connectsAll = false;
  bool keepsTarget = true;
};

const FastBootCase FastBootCases[] = {
    {"NoDisks", [](BootMachine&) {}, true},
    {"OtherDisk", [](BootMachine& machine) { machine.AddDisk(SataDisk(1)); }, true, false},
    {"TargetDisk", [](BootMachine& machine) { machine.AddDisk(SataDisk(0)); }},
    {"Option101", [](BootMachine& machine) { machine.Setup()[101] = 1; }},
    {"Option121", [](BootMachine& machine) { machine.Setup()[121] = 1; }},
    {"Option125", [](BootMachine& machine) { machine.Setup()[126] = 1; }},
    {"OtherPartition", [](BootMachine& machine) { machine.AddOption(7, Path(Partition(2))); }},
    {"FullPath", [](BootMachine& machine) { machine.AddOption(7, SataDisk(0)); }},
    {"BootNext",
     [](BootMachine&) { Bed().variables.Set(u"BootNext", EFI_GLOBAL_VARIABLE, uint16_t{7}); }},
};

class FastBootTest : public BootLibraryTest, public testing::WithParamInterface<FastBootCase> {};

TEST_P(FastBootTest, ConnectsEverythingOnlyWhenTheTargetDiskIsMissing) {
  machine.Setup()[SetupFields.option125.offset] = 2;
  machine.AddOption(7, Path(Partition(1, /*start=*/63)));
  bed.variables.Set(u"BootOrder", EFI_GLOBAL_VARIABLE, Order{7, 1});
  bed.variables.Set(u"TargetHddDevPath", VendorVariableGuid, SataDisk(0));
  GetParam().prepare(machine);
  Start({.option121 = Option121Source::Setup});
  // UEFI 2.8 lets no controller be connected above TPL_CALLBACK.
  std::optional<EFI_TPL> connectingTpl;
  ASSERT_OK(hooks.emplace_back().Register(ConnectAllBeforeWaypoint, WaypointPriority::High,
                                          [&](WaypointData&) {
                                            connectingTpl = BootServices().RaiseTPL(TPL_HIGH_LEVEL);
                                            BootServices().RestoreTPL(*connectingTpl);
                                          }));

  for (int time = 0; time < 2; ++time)
    bed.protocols.Install(BootManagerProtocol::Guid, nullptr);
  EXPECT_EQ(trace, GetParam().connectsAll ? "[(in)(out)(in)(out)]" : "");
  if (GetParam().connectsAll)
    EXPECT_EQ(connectingTpl, TPL_CALLBACK);
  EXPECT_EQ(bed.protocols.connected.empty(), !GetParam().connectsAll);
  EXPECT_EQ(VariableExists(TargetHddDevPathVariable), GetParam().keepsTarget);
}

INSTANTIATE_TEST_SUITE_P(, FastBootTest, testing::ValuesIn(FastBootCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qyx::test
