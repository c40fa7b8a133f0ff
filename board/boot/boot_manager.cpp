#include "board/boot/boot_manager.h"

#include "board/backend/log.h"
#include "board/boot/boot_screen.h"
#include "board/boot/panel.h"
#include "board/forms/boot_option.h"
#include "include/boot_manager.h"
#include "include/boot_order_policy.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/image.h"
#include "platform/runtime/load_option.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/console.h"

namespace qyx::board {
namespace {

// As in CMakeLists.txt.
constexpr EFI_GUID EntryFile = "3d96b0e4-71c8-4a2f-85db-c60f29e7a413"_guid;

// UEFI 2.8 has system preparation applications run at the very point that we need.
EFI_STATUS AddEntryOption() {
  constexpr VariableId Option{u"SysPrep0000", EFI_GLOBAL_VARIABLE};
  constexpr VariableId Order{u"SysPrepOrder", EFI_GLOBAL_VARIABLE};
  const Bytes option = TRY(forms::MakeFirmwareOption(u"Boot manager", EntryFile));
  TRY(WriteVariable(Option, NonVolatileRuntimeAccess, option));
  return WriteVariable(Order, NonVolatileRuntimeAccess, BytesOf(uint16_t{0}));
}

EFI_STATUS OrderBootOptions() {
  const auto* policy = TRY(LocateProtocol<BootOrderPolicyProtocol>());
  const Bytes stored = TRY(ReadVariable(BootOrderVariable));
  Vector<uint16_t> order;
  for (ByteReader reader{stored}; !reader.AtEnd();)
    TRY(order.Append(TRY(reader.Read<uint16_t>())));

  TRY(policy->SortBootOrderByType(order.data(), order.size(), policy->UefiSortMode));
  // Setup always starts, so no option behind it would ever be tried.
  if (auto* setup = std::ranges::find(order, forms::SetupOptionNumber); setup != order.end())
    std::rotate(setup, setup + 1, order.end());

  if (Equal(ContentOf(order), stored))
    return EFI_SUCCESS;
  return WriteVariable(BootOrderVariable, NonVolatileRuntimeAccess, ContentOf(order));
}

// With no disk there is nothing to hurry for, and the logo would be gone before anybody saw it.
size_t MillisecondsToWaitForKey() {
  return IsProtocolInstalled(EFI_BLOCK_IO_PROTOCOL::Guid) ? 0 : 1500;
}

// Also one that was pressed earlier in the boot.
Selection ReadSelection() {
  constexpr size_t PollMilliseconds = 20;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* keyboard = SystemTable().ConIn;
  for (size_t polls = MillisecondsToWaitForKey() / PollMilliseconds;; --polls) {
    for (EFI_INPUT_KEY key; Succeeded(keyboard->ReadKeyStroke(keyboard, &key));) {
      if (key.ScanCode == SCAN_ESC)
        return Selection::BootMenu;
      if (key.ScanCode == SCAN_F1 || key.ScanCode == SCAN_DELETE)
        return Selection::Setup;
    }
    if (polls == 0)
      return Selection::None;
    Stall(PollMilliseconds * 1000);
  }
}

EFI_STATUS RunSetup() {
  const Bytes variable = TRY(ReadBootVariable(forms::SetupOptionNumber));
  const DevicePathView path = TRY(LoadOption::Parse(variable)).path;
  EFI_HANDLE image = nullptr;
  TRY(BootServices().LoadImage(false, ImageHandle(), path.Raw(), nullptr, 0, &image));
  return BootServices().StartImage(image, nullptr, nullptr);
}

}  // namespace

BootManager::BootManager() : BootManagerEntryProtocol{.Run = Thunk<&BootManager::Run>} {}

EFI_STATUS BootManager::Start() {
  TRY(WaypointLibConstructor());
  TRY(AddEntryOption());
  TRY(readyToBoot_.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, TPL_CALLBACK,
                                 [this] { OnReadyToBoot(); }));
  return InstallProtocol<BootManagerEntryProtocol>(*this);
}

EFI_STATUS BootManager::Run() {
  (void)PublishPanelEdid();
  EFI_HANDLE handle = nullptr;
  TRY(InstallProtocol(handle, BootManagerProtocol::Guid));
  if (const EFI_STATUS status = OrderBootOptions(); Failed(status))
    Log("Boot manager: BootOrder stays as it is: %r", status);

  ShowLogo();
  (void)DrawBootTexts(Selection::None);
  const Selection selection = ReadSelection();
  if (selection == Selection::None)
    return EFI_SUCCESS;
  Log("Boot manager: %a was chosen", selection == Selection::Setup ? "setup" : "the boot menu");
  (void)DrawBootTexts(selection);

  // The boot menu is the host's. Esc is its key too, so it opens when we return.
  if (selection == Selection::Setup) {
    (void)RunSetup();
    logoShown_ = false;
  }
  return EFI_SUCCESS;
}

// The host signals ready-to-boot once it has set BootCurrent, just before it loads and starts the
// option from TPL_APPLICATION. The waypoint's handlers load images, apply capsules and wait for
// timers and keys, which needs TPL_APPLICATION too, but UEFI 2.8 lets no notification go below its
// own level. So the notification only takes note, and the host's start of the option triggers it.
void BootManager::OnReadyToBoot() {
  aboutToBoot_ = true;
  HookService(BootServices(), &EFI_BOOT_SERVICES::StartImage, hostStartImage_,
              StateThunk<&BootManager::StartImage>);
}

EFI_STATUS BootManager::StartImage(EFI_HANDLE image, size_t* exitDataSize, char16_t** exitData) {
  // What a notification starts is no boot option, and cannot wait.
  if (aboutToBoot_ && CurrentTpl() == TPL_APPLICATION) {
    aboutToBoot_ = false;
    BeforeBoot();
  }
  return hostStartImage_(image, exitDataSize, exitData);
}

void BootManager::BeforeBoot() {
  WaypointData data;
  (void)WaypointTrigger(BeforeBootWaypoint, data);
  // The policy may have held the logo back until now.
  ShowLogo();
}

void BootManager::ShowLogo() {
  if (!logoShown_)
    logoShown_ = Succeeded(DrawBootLogos());
}

}  // namespace qyx::board
