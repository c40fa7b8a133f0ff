// A form bed with all that a browse needs: consoles, the platform's own console driver, the dialog
// PCDs, a clock, a setup pointer and a scripted display engine.
#pragma once

#include "board/forms/builder/layout.h"
#include "include/browser_hooks.h"
#include "include/setup_pointer.h"
#include "tests/formbrowser/support/form_bed.h"
#include "tests/formbrowser/support/scripted_engine.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_cpu.h"
#include "tests/support/fake_graphics.h"

namespace qyx::test {

// Holds the console markers of every device that nobody else holds, as the platform's splitter
// does.
class PlatformConsoleDriver : public EFI_DRIVER_BINDING_PROTOCOL, Pinned {
 public:
  PlatformConsoleDriver();

  std::vector<EFI_HANDLE> devices;
  std::function<void()> onRelease;

 private:
  EFI_STATUS Accept(EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL* remainingPath);
  EFI_STATUS Take(EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL* remainingPath);
  EFI_STATUS Release(EFI_HANDLE device, size_t childCount, EFI_HANDLE* children);
};

// The browser asks it for input whenever its queue is empty, which is a test's moment to act.
class FakeSetupPointer : public SetupPointerProtocol, Pinned {
 public:
  FakeSetupPointer();

  std::function<void()> onPoll;
  std::optional<Point> click;

 private:
  EFI_STATUS Start();
  EFI_STATUS Close();
  EFI_STATUS Query(uint64_t* x, uint64_t* y, BOOLEAN* left, BOOLEAN* right);
  EFI_STATUS Reserved(BOOLEAN) { return EFI_UNSUPPORTED; }
};

struct BrowseBed : FormBed {
  explicit BrowseBed(const browser::BrowserSettings& settings = {});

  // A new handle with a device path, for fake console protocols to be installed on.
  EFI_HANDLE NewDevice();
  EFI_HANDLE NewSerialDevice();
  // Marks the device as a console, and connects the drivers to it.
  void PlugIn(EFI_HANDLE device, const EFI_GUID& marker);

  // A key string is the one character of its key.
  void PublishLayout(const forms::layout::Section& sections, EFI_HII_HANDLE resources = nullptr);

  BrowserServiceProtocol& Service() { return browser::Browser().service; }
  EFI_STATUS SendForm(std::vector<EFI_HII_HANDLE> handles, const EFI_GUID* formSet = nullptr,
                      EFI_FORM_ID formId = 0);

  // What the system table points to. These have no device path.
  FakeKeyboard systemKeyboard;
  FakeTextOutput systemText;
  FakeGraphics systemGraphics{{{8, 8}}, systemText.handle};

  PlatformConsoleDriver platformConsoles;
  FakeKeyboard keyboard{NewDevice()};
  FakeTextOutput screenText{NewDevice()};
  FakeGraphics screen{{{16, 8}}, screenText.handle};

  FakeSetupPointer pointer;
  ScriptedEngine engine;
  EFI_BROWSER_ACTION_REQUEST actionRequest = ~size_t{0};  // Of the last SendForm.

 private:
  EFI_CPU_ARCH_PROTOCOL cpu_ = MakeFakeCpu();
  Blob layoutPackage_;
  LayoutPackageProtocol layout_{};
  KeyStringProtocol keyStrings_{};
};

// Values as an engine sends them: the browser frees the buffer.
HiiValue PoolValue(uint8_t type, const Blob& bytes);
HiiValue PoolTexts(const Lines& texts);

}  // namespace qyx::test
