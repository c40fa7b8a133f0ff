#include "boot/boot_library/consoles.h"

#include "boot/boot_library/connect.h"
#include "boot/boot_library/paths.h"
#include "library/chipset/post_code.h"
#include "library/variable/variable.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/console.h"

namespace qyx::boot_library {
namespace {

struct Console {
  const char16_t* name;
  uint8_t postCode;
};

constexpr Console ConIn{u"ConIn", 0x16};
constexpr Console ConOut{u"ConOut", 0x17};
constexpr Console ErrOut{u"ErrOut", 0x18};

// Such a variable lists the devices that could be consoles, and is made anew at each boot.
constexpr StringView CandidatesSuffix = u"Dev";

VariableId VariableOf(const char16_t* name) {
  StringView console = name;
  if (console.ends_with(CandidatesSuffix))
    console.remove_suffix(CandidatesSuffix.size());
  const bool isStandard = console == ConIn.name || console == ConOut.name || console == ErrOut.name;
  return {name, isStandard ? EFI_GLOBAL_VARIABLE : VendorVariableGuid};
}

EFI_STATUS ConnectOrForget(const char16_t* name, DevicePathView instance) {
  // A short path stands for whatever may be plugged in later, so it stays.
  if (IsShortUsbPath(instance))
    return ConnectUsbClassPath(UsbHostKind::Any, instance);
  const EFI_STATUS status = ConnectDevicePath(instance);
  if (Failed(status) && status != EFI_OUT_OF_RESOURCES)
    (void)UpdateConsoleVariable(name, std::nullopt, instance);
  return status;
}

EFI_STATUS ConnectInstances(const char16_t* name) {
  const auto path = ReadDevicePathVariable(VariableOf(name));
  if (!path)
    return path.Status() == EFI_NOT_FOUND ? EFI_UNSUPPORTED : path.Status();
  bool anyConnected = false;
  EFI_STATUS last = EFI_NOT_FOUND;
  for (const DevicePath& instance : TRY(SplitInstances(*path))) {
    last = ConnectOrForget(name, instance);
    anyConnected = anyConnected || Succeeded(last);
  }
  return anyConnected ? last : EFI_NOT_FOUND;
}

EFI_STATUS Connect(const Console& console) {
  ReportPostCode(console.postCode);
  return ConnectConsoleVariable(console.name);
}

// The handle of the first instance that has the protocol.
Result<EFI_HANDLE> FindConsole(const Console& console, const EFI_GUID& protocol) {
  const DevicePath path = TRY(ReadDevicePathVariable(VariableOf(console.name)));
  for (const DevicePath& instance : TRY(SplitInstances(path))) {
    if (const auto device = LocateDevice(protocol, instance))
      return device->handle;
  }
  return EFI_NOT_FOUND;
}

// Tells whether it changed the system table's two fields.
template <typename Protocol>
bool Publish(const Console& console, EFI_HANDLE& handle, Protocol*& interface) {
  if (handle != nullptr && interface != nullptr && FindProtocol<Protocol>(handle) == interface)
    return false;
  const auto found = FindConsole(console, Protocol::Guid);
  if (!found)
    return false;
  handle = *found;
  interface = FindProtocol<Protocol>(handle);
  return true;
}

void PublishConsoles() {
  EFI_SYSTEM_TABLE& table = SystemTable();
  const bool input = Publish(ConIn, table.ConsoleInHandle, table.ConIn);
  const bool output = Publish(ConOut, table.ConsoleOutHandle, table.ConOut);
  const bool errors = Publish(ErrOut, table.StandardErrorHandle, table.StdErr);
  if (input || output || errors)
    UpdateTableCrc(table.Hdr);
}

}  // namespace

EFI_STATUS ConnectConsoles() {
  const bool outputFirst = Library().settings.connectConOutFirst;
  (void)Connect(outputFirst ? ConOut : ConIn);
  // A console that failed still leaves the others to connect and to be published.
  const EFI_STATUS second = Connect(outputFirst ? ConIn : ConOut);
  (void)Connect(ErrOut);
  PublishConsoles();
  return Failed(second) ? second : EFI_SUCCESS;
}

EFI_STATUS ConnectConsoleVariable(const char16_t* name) {
  const Settings& settings = Library().settings;
  std::optional<WaypointBracket> waypoints;
  if (StringView{name} == ConIn.name)
    waypoints.emplace(settings.conInWaypoints, ConInConnectBeforeWaypoint,
                      ConInConnectAfterWaypoint);
  else if (StringView{name} == ConOut.name)
    waypoints.emplace(settings.conOutWaypoints, ConOutConnectBeforeWaypoint,
                      ConOutConnectAfterWaypoint);
  return ConnectInstances(name);
}

EFI_STATUS UpdateConsoleVariable(const char16_t* name, std::optional<DevicePathView> append,
                                 std::optional<DevicePathView> remove) {
  if (append == remove)
    return EFI_UNSUPPORTED;
  const VariableId variable = VariableOf(name);
  auto stored = ReadDevicePathVariable(variable);
  DevicePath path = stored.Status() == EFI_NOT_FOUND ? DevicePath{} : TRY(std::move(stored));
  if (remove)
    path = TRY(RemoveMatchingInstances(path, *remove));
  if (append && !TRY(InstanceIsPresent(path, *append)))
    TRY(path.AppendInstance(*append));

  uint32_t attributes = NonVolatileRuntimeAccess;
  if (StringView{name}.ends_with(CandidatesSuffix))
    attributes &= ~EFI_VARIABLE_NON_VOLATILE;
  if (!path.View().empty())
    return WriteVariable(variable, attributes, path.View().AllBytes());
  const EFI_STATUS status = WriteVariable(variable, attributes, {});
  return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

void ConnectAllWithWaypoints() {
  const WaypointBracket waypoints{Library().settings.connectAllWaypoints, ConnectAllBeforeWaypoint,
                                  ConnectAllAfterWaypoint};
  (void)ConnectConsoles();
  ConnectAllControllers();
  (void)ConnectConsoles();
}

}  // namespace qyx::boot_library
