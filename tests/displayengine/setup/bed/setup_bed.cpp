/*
 * Runs the setup program on a simulated machine and plays its user. A browser call runs under
 * `firmware`, which pauses whenever the event loop goes idle and hands control back to the test.
 * Keys, pointer moves and waits resume it until the next idle moment, so a test sees the screen
 * after the input was handled. The lookups then walk the live window tree, and a missing window or
 * control ends in Hang with its name. Forms are built against the test driver's strings and
 * storage block, which must be filled before FormSet is called.
 */
#include "tests/displayengine/setup/bed/setup_bed.h"

#include "board/forms/setup_entry.h"
#include "board/forms/setup_forms.h"
#include "board/windowmanager/window_manager.h"
#include "displayengine/setup/engine.h"
#include "displayengine/toolkit/controls/label.h"
#include "displayengine/toolkit/drawing/color.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "setuppointer/pointer_driver.h"
#include "tests/support/board/board.h"

namespace qyx::test {
namespace {

using canvas::Control;

// The setup pointer looks at its devices every 20 ms.
constexpr Duration PointerDelay = std::chrono::milliseconds{30};
constexpr uint64_t TabletRange = 1 << 16;

// The main window is the first, and a dialog the second.
Control* TopLevelWindow(size_t index) {
  // Top-level windows are the children of the desktop, so an index is the number of steps from the
  // first child to its siblings.
  WindowManagerProtocol& windows = canvas::WindowManager();
  Window* window = windows.GetWindow(windows.GetDesktopWindow(), WindowRelation::Child);
  for (; index > 0; --index)
    window = windows.GetWindow(window, WindowRelation::Next);
  return canvas::GetControlRecord(window);
}

Control& Existing(Control* control, StringView name) {
  // Hang must not return, because the pointer is dereferenced right after it.
  if (control == nullptr)
    Hang("the screen has no " + std::string(name.begin(), name.end()));
  return *control;
}

}  // namespace

SetupBed::SetupBed(const Machine& machine)
    : display(machine.modes, displayText.handle),
      tablet(TabletRange, TabletRange, systemKeyboard.handle) {
  LoadBoardDefaults(bed);
  systemKeyboard.MakeConsole();
  systemText.MakeConsole();
  // These GUIDs carry no interface and merely mark a handle as an active console device.
  bed.protocols.Install(EFI_CONSOLE_IN_DEVICE_GUID, nullptr, keyboard.handle);
  bed.protocols.Install(EFI_CONSOLE_OUT_DEVICE_GUID, nullptr, display.handle);
  bed.protocols.Install(cpu_);

  // The drivers start in this order once the simulated devices are in place. TRY leaves at the
  // first failure, which VERIFY then reports.
  VERIFY(Succeeded(bed.LoadDxe([&] {
    TRY(StartOnce<board::DisplayHooks>(
        [this](uint16_t hertz, size_t microseconds) { beeps.emplace_back(hertz, microseconds); }));
    if (machine.layouts)
      TRY(StartOnce<forms::LayoutProvider>(machine.layouts()));
    TRY(forms::StartSetupForms());
    TRY(StartOnce<windows::WindowManager>());
    return StartOnce<pointer::PointerDriver>();
  })));
  // A test can leave the engine out here and call StartEngine itself later.
  if (machine.startsEngine)
    VERIFY(Succeeded(StartEngine(machine.engine)));
  bed.events.patience = std::chrono::hours{1};
}

EFI_STATUS SetupBed::StartEngine(const canvas::Settings& settings) {
  return bed.LoadDxe([&] { return StartOnce<canvas::Engine>(settings); });
}

// --- Acting

void SetupBed::Start(std::function<EFI_STATUS()> call) {
  // The idle hook has to be set before the call runs, since it is what returns control to the test
  // at the first pause.
  bed.events.onIdle = [this] { firmware.Pause(); };
  firmware.Start(std::move(call));
  Settle();
}

void SetupBed::EnterSetup() { Start(forms::RunSetup); }

void SetupBed::Show(const forms::ifr::Ifr& formSet) {
  driver.Publish(formSet);
  Start([this] { return SendForm(driver); });
}

// The browser returns when the user leaves the form, which is why Show runs this inside Start.
EFI_STATUS SetupBed::SendForm(const FormDriver& owner) {
  const auto* browser = bed.protocols.Find<EFI_FORM_BROWSER2_PROTOCOL>();
  return browser->SendForm(browser, &owner.hiiHandle, 1, nullptr, 0, nullptr, nullptr);
}

void SetupBed::Settle() {
  if (!firmware.IsRunning())
    Hang("the firmware has returned already");
  firmware.Resume();
}

void SetupBed::Press(std::initializer_list<Key> keys, uint32_t modifiers) {
  for (const Key key : keys) {
    // Each key is handled before the next is pushed. A key that ends the call must be the last
    // one, or the next Settle hangs.
    keyboard.Push({key.stroke, {.KeyShiftState = EFI_SHIFT_STATE_VALID | modifiers}});
    Settle();
  }
}

void SetupBed::Type(std::u16string_view text) {
  for (const char16_t character : text)
    Press({character});
}

// On a screen 1920 wide, x = 1 becomes 3 * 65536 / 3840 = 51, which maps back to 1.49 and so to
// pixel 1. The pixel's left edge would round down to 34, which maps back to 0.99 and so to pixel
// 0.
void SetupBed::MovePointer(Point point, uint32_t buttons) {
  // To the middle of the pixel.
  tablet.MoveTo((2 * point.x + 1) * TabletRange / (2 * display.Width()),
                (2 * point.y + 1) * TabletRange / (2 * display.Height()), buttons);
  // The wait is longer than one polling interval, so a press and the release after it are seen as
  // separate states.
  Wait(PointerDelay);
}

void SetupBed::Click(Point point, uint32_t buttons) {
  MovePointer(point, buttons);
  MovePointer(point);
}

void SetupBed::Click(const Control& control) {
  const Rect rect = control.ScreenRect();
  Click({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void SetupBed::GoToRow(StringView prompt) {
  constexpr int MostSteps = 64;
  for (int step = 0; step < MostSteps; ++step) {
    // The row is looked up anew at each step, because a key press can scroll or rebuild the page.
    const Rect target = Row(prompt).ScreenRect();
    Control* focused = nullptr;
    for (Control* row :
         Existing(MainWindow().FindChild(u"QyxSetupPagePanel"), u"page").Children()) {
      if (row->HasState(canvas::ControlState::Focused))
        focused = row;
    }
    const Rect from = Existing(focused, u"row with the focus").ScreenRect();
    // Positions on the screen are compared, and they also give the direction: a focus above the
    // target moves down, otherwise up.
    if (from == target)
      return;
    Press({static_cast<uint16_t>(from.top < target.top ? SCAN_DOWN : SCAN_UP)});
  }
  Hang("the arrow keys never reached " + std::string(prompt.begin(), prompt.end()));
}

void SetupBed::Wait(Duration duration) {
  // The loop also ends when the call returns, so a wait can be shorter than asked for.
  for (const Duration end = bed.events.Now() + duration;
       bed.events.Now() < end && firmware.IsRunning();)
    Settle();
}

// --- Looking

Control& SetupBed::MainWindow() { return Existing(TopLevelWindow(0), u"main window"); }

// Null means that no dialog is open. Callers test for it, so this does not hang as MainWindow
// does.
Control* SetupBed::Dialog() { return TopLevelWindow(1); }

Control& SetupBed::Find(StringView name) {
  // While a dialog is open it alone is searched, and controls of the main window behind it are not
  // found.
  return Existing((Dialog() != nullptr ? *Dialog() : MainWindow()).FindChild(name), name);
}

Control& SetupBed::Row(StringView prompt) {
  for (Control* row : Existing(MainWindow().FindChild(u"QyxSetupPagePanel"), u"page").Children()) {
    // Rows name their prompt label in one of two ways. If two rows share a prompt, the first one
    // wins.
    for (const StringView name : {u"OptionPrompt", u"menu_prompt"}) {
      if (Control* label = row->FindChild(name); label != nullptr && TextIn(*label) == prompt)
        return *row;
    }
  }
  return Existing(nullptr, prompt);
}

std::u16string SetupBed::ValueOf(StringView prompt, StringView part) {
  return TextIn(Existing(Row(prompt).FindChild(part), part));
}

std::u16string SetupBed::TextIn(Control& label) {
  return std::u16string{label.As<canvas::Label>()->Text()};
}

uint32_t SetupBed::ColorAt(Point point) {
  // The alpha is forced to opaque so that the result can be compared with ordinary colour
  // constants.
  return canvas::ColorOf(display.At(point.x, point.y)) | canvas::AlphaMask;
}

// --- Forms

forms::ifr::Ifr SetupBed::FormSet(const EFI_GUID& guid) {
  // The store's size is read from the block now, so growing the block later does not change the
  // form. Its number 1 is the one that Ask refers to.
  return forms::ifr::FormSet(guid, driver.Id(u"Samples"))
      .With(forms::ifr::VarStore(1, guid, "Samples", static_cast<uint16_t>(driver.block.size())));
}

// The question's number is the offset plus one, because 0 is not a valid question number. Offset 0
// gives 1, and an action with a number of its own must stay clear of these.
forms::ifr::Question SetupBed::Ask(uint16_t offset, const std::u16string& prompt,
                                   const std::u16string& help) {
  return {.prompt = driver.Id(prompt),
          .help = driver.Id(help),
          .id = static_cast<EFI_QUESTION_ID>(offset + 1),
          .store = 1,
          .offset = offset};
}

}  // namespace qyx::test
