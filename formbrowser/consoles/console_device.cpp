#include "formbrowser/consoles/console_device.h"

#include "platform/runtime/device_path.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/graphics.h"

namespace qyx::browser {
namespace {

struct ConsoleProtocol {
  EFI_GUID guid;
  uint32_t kind;
};

constexpr ConsoleProtocol ConsoleProtocols[] = {
    {EFI_SIMPLE_TEXT_INPUT_PROTOCOL::Guid, ConsoleKind::TextInput},
    {EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL::Guid, ConsoleKind::TextInputEx},
    {EFI_SIMPLE_POINTER_PROTOCOL::Guid, ConsoleKind::SimplePointer},
    {EFI_ABSOLUTE_POINTER_PROTOCOL::Guid, ConsoleKind::AbsolutePointer},
    {EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::Guid, ConsoleKind::TextOutput},
    {EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid, ConsoleKind::GraphicsOutput},
};

Result<AsciiString> DescribePath(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (path == nullptr)
    return AsciiString::From("");
  const auto* converter = TRY(LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>());
  return Narrow(String::Adopt(
      converter->ConvertDevicePathToText(path, /*DisplayOnly=*/false, /*AllowShortcuts=*/true)));
}

}  // namespace

uint32_t ConsoleKindsOf(EFI_HANDLE handle) {
  uint32_t kinds = 0;
  for (const ConsoleProtocol& protocol : ConsoleProtocols) {
    if (Succeeded(HandleProtocol(handle, protocol.guid)))
      kinds |= protocol.kind;
  }
  return kinds;
}

ConsoleDevice::ConsoleDevice(EFI_HANDLE consoleHandle)
    : BrowserConsoleDevice{.size = sizeof(BrowserConsoleDevice),
                           .devicePath = FindProtocol<EFI_DEVICE_PATH_PROTOCOL>(consoleHandle),
                           .handle = consoleHandle,
                           .kinds = ConsoleKindsOf(consoleHandle),
                           .engineNumber = NoEngine},
      pathText_(DescribePath(devicePath).ValueOr({})) {
  devicePathText = pathText_.data();
}

bool ConsoleDevice::IsSerial() const {
  const auto path = DevicePathView::From(devicePath);
  return path && path->Find(MESSAGING_DEVICE_PATH, MSG_UART_DP);
}

void ConsoleDevice::BindConsoleInput() {
  auto* inputEx = FindProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(handle);
  auto* input = FindProtocol<EFI_SIMPLE_TEXT_INPUT_PROTOCOL>(handle);
  if (inputEx != nullptr && inputEx->WaitForKeyEx != nullptr)
    inputEx_ = inputEx;
  else if (input != nullptr && input->WaitForKey != nullptr)
    input_ = input;
}

std::optional<EFI_KEY_DATA> ConsoleDevice::ReadKey() {
  EFI_KEY_DATA key{};
  if (inputEx_ != nullptr && IsSignaled(inputEx_->WaitForKeyEx) &&
      Succeeded(inputEx_->ReadKeyStrokeEx(inputEx_, &key)))
    return key;
  if (input_ != nullptr && IsSignaled(input_->WaitForKey) &&
      Succeeded(input_->ReadKeyStroke(input_, &key.Key)))
    return key;
  return std::nullopt;
}

void ConsoleDevice::MarkRemoved() {
  removed_ = true;
  inputEx_ = nullptr;
  input_ = nullptr;
  devicePath = nullptr;
}

}  // namespace qyx::browser
