/*
 * Sets up a running browser with consoles, a pointer and a layout that a test can drive. The
 * `FormBed` base starts the browser first, then the member fakes install themselves through
 * `Bed()`, and the constructor body plugs in the keyboard and the screen. Plugging in installs a
 * marker and connects the device, which leads through `Accept` to `Take`, where the platform
 * driver claims the marker until `Release`. Tests steer the rest through the hooks: `onPoll` and
 * `click` feed the browser input, and `onRelease` reports a console given up.
 */
#include "tests/formbrowser/support/browse_bed.h"

#include "include/browser_pcds.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/thunk.h"

namespace qyx::test {
namespace {

constexpr EFI_GUID Markers[] = {EFI_CONSOLE_IN_DEVICE_GUID, EFI_CONSOLE_OUT_DEVICE_GUID};

// Only the first character counts, so u"x" becomes the key x and an empty string gives character
// 0. The scan code and shift state stay as the caller left them.
EFI_STATUS EFIAPI ToKey(KeyStringProtocol*, const char16_t* text, EFI_KEY_DATA* key) {
  key->Key.UnicodeChar = text[0];
  return EFI_SUCCESS;
}

}  // namespace

PlatformConsoleDriver::PlatformConsoleDriver()
    : EFI_DRIVER_BINDING_PROTOCOL{Thunk<&PlatformConsoleDriver::Accept>,
                                  Thunk<&PlatformConsoleDriver::Take>,
                                  Thunk<&PlatformConsoleDriver::Release>, /*Version=*/10} {
  // One handle serves as image and as driver binding. `Take` and `Release` name it as the agent,
  // and a close must name the same agent as the open did.
  DriverBindingHandle = this->ImageHandle =
      Bed().protocols.Install(Guid, static_cast<EFI_DRIVER_BINDING_PROTOCOL*>(this));
}

// Accepts every device, so the real decision falls to `Take`, which fails where no marker can be
// opened.
EFI_STATUS PlatformConsoleDriver::Accept(EFI_HANDLE, const EFI_DEVICE_PATH_PROTOCOL*) {
  return EFI_SUCCESS;
}

EFI_STATUS PlatformConsoleDriver::Take(EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL*) {
  bool opened = false;
  for (const EFI_GUID& marker : Markers) {
    void* interface = nullptr;
    // `|=` doesn't short-circuit, so both markers are tried even after the first has opened. One
    // is enough: a keyboard with just the input marker is taken.
    opened |= Succeeded(BootServices().OpenProtocol(
        device, &marker, &interface, DriverBindingHandle, device, EFI_OPEN_PROTOCOL_BY_DRIVER));
  }
  if (!opened)
    return EFI_UNSUPPORTED;
  // A device that gains its second marker later comes through here again, and must not be listed
  // twice.
  if (std::ranges::count(devices, device) == 0)
    devices.push_back(device);
  return EFI_SUCCESS;
}

EFI_STATUS PlatformConsoleDriver::Release(EFI_HANDLE device, size_t, EFI_HANDLE*) {
  for (const EFI_GUID& marker : Markers)
    (void)BootServices().CloseProtocol(device, &marker, DriverBindingHandle, device);
  // The device leaves the list before the hook runs, so `onRelease` sees `devices` without it.
  std::erase(devices, device);
  if (onRelease)
    onRelease();
  return EFI_SUCCESS;
}

FakeSetupPointer::FakeSetupPointer()
    : SetupPointerProtocol{.PointerStart = Thunk<&FakeSetupPointer::Start>,
                           .PointerClose = Thunk<&FakeSetupPointer::Close>,
                           .PointerQueryState = Thunk<&FakeSetupPointer::Query>,
                           .PointerReserved = Thunk<&FakeSetupPointer::Reserved>} {
  Bed().protocols.Install(Guid, static_cast<SetupPointerProtocol*>(this));
}

EFI_STATUS FakeSetupPointer::Start() {
  started = true;
  return EFI_SUCCESS;
}

EFI_STATUS FakeSetupPointer::Close() {
  started = false;
  return EFI_SUCCESS;
}

EFI_STATUS FakeSetupPointer::Query(uint64_t* x, uint64_t* y, BOOLEAN* left, BOOLEAN* right) {
  // The hook runs before `click` is looked at, so a click that it sets is delivered by this same
  // poll.
  if (onPoll)
    onPoll();
  if (!click)
    return EFI_NOT_READY;
  *x = click->x;
  *y = click->y;
  *left = true;
  *right = false;
  // Each click is reported once; the next poll answers not ready unless a new one has been set.
  click.reset();
  return EFI_SUCCESS;
}

BrowseBed::BrowseBed(const browser::BrowserSettings& settings) : FormBed(settings) {
  systemKeyboard.MakeConsole();
  systemText.MakeConsole();
  PlugIn(keyboard.handle, EFI_CONSOLE_IN_DEVICE_GUID);
  PlugIn(screen.handle, EFI_CONSOLE_OUT_DEVICE_GUID);

  // The browser has already been started by the base class when these are set. A test that wants
  // one of them on sets it once the bed is built.
  for (const auto& flag : {DialogInUseFlag, ConfirmationDialogFlag, WarningDialogFlag,
                           NoticeDialogFlag, SuccessDialogFlag, FailureDialogFlag, DialogStyleFlag,
                           HaltDialogFlag, HotKeyExitFlag, HiddenPagesPcd})
    bed.pcds.Set(flag, false);
  bed.variables.Set(u"PlatformLangCodes", EFI_GLOBAL_VARIABLE, BlobOf("en-US"));
  bed.protocols.Install(cpu_);
}

EFI_HANDLE BrowseBed::NewDevice() { return NewFormDriver(); }

EFI_HANDLE BrowseBed::NewSerialDevice() {
  // The path is a single UART node and the end node. The node's fields after its header are zero.
  const Blob path = Join(
      UART_DEVICE_PATH{NodeHeader<UART_DEVICE_PATH>(MESSAGING_DEVICE_PATH, MSG_UART_DP)}, EndNode);
  return bed.protocols.Install(EFI_DEVICE_PATH_PROTOCOL::Guid,
                               bed.memory.CopyToPool(path.data(), path.size()));
}

void BrowseBed::PlugIn(EFI_HANDLE device, const EFI_GUID& marker) {
  // The marker has no interface, as its presence is all that counts. It must be there before the
  // connect, or `Take` finds nothing to open.
  bed.protocols.Install(marker, nullptr, device);
  (void)BootServices().ConnectController(device, nullptr, nullptr, /*Recursive=*/false);
}

void BrowseBed::PublishLayout(const forms::layout::Section& sections, EFI_HII_HANDLE resources) {
  // The bytes are kept in a member because `layout_.package` points into them, while the builder's
  // package is a temporary that ends with this statement.
  layoutPackage_ = BlobOf(*forms::layout::Package(sections).View());
  layout_.package = reinterpret_cast<const LayoutPackageHeader*>(layoutPackage_.data());
  layout_.resourceHandle = resources;
  keyStrings_.ToKey = ToKey;
  bed.protocols.Install(layout_);
  bed.protocols.Install(keyStrings_);
}

EFI_STATUS BrowseBed::SendForm(std::vector<EFI_HII_HANDLE> handles, const EFI_GUID* formSet,
                               EFI_FORM_ID formId) {
  const auto* browser = bed.protocols.Find<EFI_FORM_BROWSER2_PROTOCOL>();
  return browser->SendForm(browser, handles.data(), handles.size(), formSet, formId, nullptr,
                           &actionRequest);
}

// The length field has 16 bits, so `bytes` may hold at most 65535.
HiiValue PoolValue(uint8_t type, const Blob& bytes) {
  return {.type = type,
          .buffer = static_cast<uint8_t*>(Bed().memory.CopyToPool(bytes.data(), bytes.size())),
          .bufferLen = static_cast<uint16_t>(bytes.size())};
}

// Each text keeps its own terminator: "ab" and "c" become the five characters a, b, 0, c, 0. No
// texts give an empty buffer.
HiiValue PoolTexts(const Lines& texts) {
  std::u16string joined;
  for (const std::u16string& text : texts)
    joined += text + u'\0';
  return PoolValue(EFI_IFR_TYPE_STRING, BlobOf(joined));
}

}  // namespace qyx::test
