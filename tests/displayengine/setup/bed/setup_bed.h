// The whole setup utility on the host: form browser, display engine, window manager and setup
// pointer, with the board's pages and layouts. A test plays its user.
#pragma once

#include "board/forms/layouts.h"
#include "board/services/display_hooks.h"
#include "displayengine/setup/settings.h"
#include "displayengine/toolkit/layouts/list_view.h"
#include "include/browser_dialog.h"
#include "tests/formbrowser/support/form_bed.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_cpu.h"
#include "tests/support/fake_graphics.h"
#include "tests/support/fake_pointers.h"
#include "tests/support/firmware_thread.h"

namespace qyx::test {

struct Machine {
  canvas::Settings engine;
  std::vector<FakeGraphics::Resolution> modes = {{800, 600}, {1920, 1080}};
  // In place of the board's.
  std::function<forms::layout::Section()> layouts;
  // A test that starts the engine itself says false.
  bool startsEngine = true;
};

// A key with a scan code, or one that types a character.
struct Key {
  constexpr Key(uint16_t scanCode) : stroke{.ScanCode = scanCode} {}       // NOLINT(*-explicit-*)
  constexpr Key(char16_t character) : stroke{.UnicodeChar = character} {}  // NOLINT(*-explicit-*)

  EFI_INPUT_KEY stroke;
};
inline constexpr char16_t Enter = u'\r';
inline constexpr char16_t Tab = u'\t';

class SetupBed : public FormBed {
 public:
  explicit SetupBed(const Machine& machine = {});

  EFI_STATUS StartEngine(const canvas::Settings& settings = {});

  // Each of these ends when the firmware waits for the user again, or has returned.
  void Start(std::function<EFI_STATUS()> call);
  void EnterSetup();
  // Publishes the form set as `driver`'s, and shows it.
  void Show(const forms::ifr::Ifr& formSet);
  void Press(std::initializer_list<Key> keys, uint32_t modifiers = 0);
  void Type(std::u16string_view text);
  void MovePointer(Point point, uint32_t buttons = 0);
  void Click(Point point, uint32_t buttons = EFI_ABSP_TouchActive);
  void Click(const canvas::Control& control);
  // Presses the up or down key until the row of the prompt has the focus, as a user who reads the
  // page would: a row added above it changes nothing for the caller.
  void GoToRow(StringView prompt);
  void Wait(Duration duration);

  // For the firmware's thread.
  EFI_STATUS SendForm(const FormDriver& owner);

  // What is on the screen. Those that give a reference end the test when there is no such thing.
  canvas::Control& MainWindow();
  canvas::Control* Dialog();
  // In the dialog, if one is open.
  canvas::Control& Find(StringView name);
  canvas::Control& Row(StringView prompt);
  std::u16string TextOf(StringView name) { return TextIn(Find(name)); }
  std::u16string ValueOf(StringView prompt, StringView part = u"OptionValue");
  static std::u16string TextIn(canvas::Control& label);
  uint32_t ColorAt(Point point);

  // A form set whose storage 1 is `driver.block`.
  forms::ifr::Ifr FormSet(const EFI_GUID& guid = TestGuid(1));
  // A question at this offset of that storage. Its id is one more.
  forms::ifr::Question Ask(uint16_t offset, const std::u16string& prompt,
                           const std::u16string& help = u"");
  BrowserDialogProtocol& Dialogs() { return *bed.protocols.Find<BrowserDialogProtocol>(); }

  FakeKeyboard systemKeyboard;
  FakeTextOutput systemText;
  FakeKeyboard keyboard{NewFormDriver()};
  FakeTextOutput displayText{NewFormDriver()};
  FakeGraphics display;
  FakeTablet tablet;
  std::vector<std::pair<uint16_t, size_t>> beeps;  // Hertz and microseconds.
  FirmwareThread firmware;

 private:
  void Settle();

  EFI_CPU_ARCH_PROTOCOL cpu_ = MakeFakeCpu();
};

}  // namespace qyx::test
