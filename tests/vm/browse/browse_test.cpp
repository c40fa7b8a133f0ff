// The form browser with the real display engine, and with the host firmware's console drivers.
#include "board/forms/setup_entry.h"
#include "include/browser_dialog.h"
#include "include/browser_hooks.h"
#include "include/browser_service.h"
#include "include/browser_waypoints.h"
#include "include/form_set_classes.h"
#include "include/setup_variable.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/event.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "platform/runtime/variable.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

constexpr VariableId OsIndications{u"OsIndications", EFI_GLOBAL_VARIABLE};
constexpr uint64_t BootToFirmwareUi = 0x1;

// Tells the script what is on the screen. The browser exchanges the modal state around each dialog.
class Narrator : public ModalToggleProtocol, Pinned {
 public:
  Narrator() : ModalToggleProtocol{.Exchange = Thunk<&Narrator::NoteExchange>} {}
  ~Narrator() { (void)UninstallProtocol<ModalToggleProtocol>(handle_, *this); }

  EFI_STATUS Start() {
    service_ = TRY(LocateProtocol<BrowserServiceProtocol>());
    TRY(InstallProtocol<ModalToggleProtocol>(handle_, *this));
    TRY(timer_.CreateTimer(TPL_CALLBACK, [this] { Narrate(); }));
    return timer_.SetTimer(TimerPeriodic, TimerMilliseconds(50));
  }

  // Runs once, when the next browse or dialog has got the consoles.
  Callback<void()> onOpening;

 private:
  // What the browser gets back is what it will hand in again at the end.
  EFI_STATUS NoteExchange(BOOLEAN* state) {
    if (const auto action = std::exchange(onOpening, {}))
      action();
    Log(*state ? "Closed" : "Opened");
    *state = !*state;
    return EFI_SUCCESS;
  }

  void Narrate() {
    const PageDisplayRecord* page = service_->currentPage;
    const StatementDisplayRecord* statement = service_->currentStatement;
    if (page == nullptr || statement == nullptr)
      return;
    uint32_t count = 0;
    BrowserConsoleDevice* consoles = nullptr;
    (void)service_->GetConsoleDevices(service_, service_->AllEngines, &count, &consoles);
    FreePool(consoles);
    auto text = Format(u"%s / %s = %d, %d consoles", page->title, statement->prompt,
                       statement->hiiValue.value.u8, count);
    if (text && *text != told_) {
      told_ = *std::move(text);
      Log("%s", told_);
    }
  }

  BrowserServiceProtocol* service_ = nullptr;
  EFI_HANDLE handle_ = nullptr;
  Event timer_;
  String told_;
};

EFI_STATUS CheckConsolesAreBack(const EFI_SYSTEM_TABLE& before) {
  EFI_SYSTEM_TABLE now = SystemTable();
  UpdateTableCrc(now.Hdr);
  CheckEqual(now.Hdr.CRC32, SystemTable().Hdr.CRC32);
  Check(now.ConIn == before.ConIn && now.ConOut == before.ConOut);
  Check(FindProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(now.ConsoleOutHandle) != nullptr);
  MUST(now.ConOut->OutputString(now.ConOut, u"The consoles are back\r\n"));
  Log("Press x");
  CheckEqual(WaitForKey().UnicodeChar, u'x');
  return EFI_SUCCESS;
}

// What a boot attempt from a form does to the browser.
EFI_STATUS LeaveAndReenter(const EFI_SYSTEM_TABLE& before) {
  Check(SystemTable().ConOut != before.ConOut);
  Event readyToBoot;
  MUST(readyToBoot.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, TPL_CALLBACK, [] {}));
  readyToBoot.Signal();
  TRY(CheckConsolesAreBack(before));

  EFI_HANDLE reentry = nullptr;
  MUST(InstallProtocol(reentry, UiReentryProtocol::Guid));
  Check(SystemTable().ConOut != before.ConOut);
  return EFI_SUCCESS;
}

// Gives the offsets at which `Setup` differs.
Result<Vector<size_t>> ChangesSince(const Bytes& before) {
  const Bytes now = TRY(ReadVariable(SetupVariable));
  Vector<size_t> offsets;
  for (size_t offset = 0; offset < before.size(); ++offset) {
    if (now[offset] != before[offset])
      TRY(offsets.Append(offset));
  }
  return offsets;
}

}  // namespace

EFI_STATUS RunChecks() {
  if (BootNumber() > 1)
    return EFI_SUCCESS;
  const EFI_SYSTEM_TABLE system = SystemTable();
  const Bytes setup = MUST(ReadVariable(SetupVariable));
  Narrator narrator;
  MUST(narrator.Start());

  EFI_INPUT_KEY key{};
  MUST(MUST(LocateProtocol<BrowserDialogProtocol>())
           ->ConfirmDialog(ConfirmKind::YesNo, 0, 0, 0, &key, u"Enter setup?"));
  CheckEqual(key.UnicodeChar, CHAR_CARRIAGE_RETURN);
  TRY(CheckConsolesAreBack(system));

  MUST(forms::RunSetup());
  Check(MUST(ChangesSince(setup)).empty());
  TRY(CheckConsolesAreBack(system));

  // The setup entry resets the board when this visit ends. The script then finds the host's front
  // page, and starts us again from its boot menu.
  MUST(WriteVariable(OsIndications, NonVolatileRuntimeAccess, BytesOf(BootToFirmwareUi)));
  MUST(WaypointLibConstructor());
  WaypointHook afterSendForm;
  MUST(
      afterSendForm.Register(SendFormAfterWaypoint, WaypointPriority::Low, [&](WaypointData& data) {
        const auto changes = ChangesSince(setup).ValueOr({});
        Check(changes.size() == 1 && changes[0] == SetupFields.nativeResolution.offset);
        // The record comes from another image.
        const auto& after = reinterpret_cast<const SendFormAfterData&>(data);
        CheckEqual(data.size, uint32_t{sizeof(SendFormAfterData)});
        Check(after.formSetGuid != nullptr && *after.formSetGuid == SetupUtilityClassGuid);
        CheckEqual(after.formId, uint16_t{0});
        CheckEqual(after.resetRequired, uint64_t{1});
        CheckEqual(after.result, EFI_SUCCESS);
        Log("Saved");
      }));
  narrator.onOpening = [&system] { CheckSucceeded(LeaveAndReenter(system)); };
  MUST(forms::RunSetup());
  return EFI_ABORTED;
}

}  // namespace qyx::test
