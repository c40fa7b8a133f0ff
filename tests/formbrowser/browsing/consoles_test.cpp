// Taking the consoles, sharing them out among the engines, and giving them back.
#include "platform/runtime/thunk.h"
#include "tests/formbrowser/browsing/user.h"

namespace qyx::test {
namespace {

using testing::UnorderedElementsAre;
using Graphics = EFI_GRAPHICS_OUTPUT_PROTOCOL;

class ConsolesTest : public testing::Test, protected User {
 protected:
  ConsolesTest() {
    driver.Publish(
        ifr::FormSet(TestGuid(1))
            .With(ifr::Form(1).With(ifr::Action({.id = 1, .flags = EFI_IFR_FLAG_CALLBACK}))));
  }

  static bool IsTableCrcValid() {
    EFI_SYSTEM_TABLE copy = SystemTable();
    FakeTables::UpdateCrc(copy.Hdr);
    return copy.Hdr.CRC32 == SystemTable().Hdr.CRC32;
  }

  void ExpectConsolesWithThePlatform() {
    EXPECT_THAT(platformConsoles.devices, UnorderedElementsAre(keyboard.handle, screen.handle));
    EXPECT_EQ(SystemTable().ConIn, &systemKeyboard);
    EXPECT_EQ(SystemTable().ConOut, &systemText);
    EXPECT_EQ(bed.protocols.Find<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(systemKeyboard.handle),
              &systemKeyboard);
    EXPECT_EQ(bed.protocols.Find<Graphics>(systemText.handle), &systemGraphics);
    EXPECT_TRUE(IsTableCrcValid());
    EXPECT_THAT(engine.consoles, IsEmpty());
    EXPECT_FALSE(pointer.started);
  }

  void Unplug(EFI_HANDLE device, const EFI_GUID& marker) {
    ASSERT_OK(BootServices().UninstallProtocolInterface(device, &marker, nullptr));
  }
};

TEST_F(ConsolesTest, AreTakenForTheBrowseAndGivenBack) {
  Enter(driver);
  EXPECT_THAT(platformConsoles.devices, IsEmpty());
  EXPECT_NE(SystemTable().ConOut, &systemText);
  EXPECT_TRUE(IsTableCrcValid());
  EXPECT_TRUE(bed.protocols.Has(BrowserStartMarker2Protocol::Guid));
  EXPECT_THAT(engine.consoles, ElementsAre(screen.handle));

  keyboard.Type(u"a\r\nb");
  pointer.click = Point{3, 4};
  Settle();
  EXPECT_EQ(engine.typed, u"a\rb");
  EXPECT_EQ(engine.Count(DISPLAY_EVENT_ABS_POINTER), 1u);

  Send(DISPLAY_EVENT_EXIT);
  ExpectConsolesWithThePlatform();
}

TEST_F(ConsolesTest, TheBindingGivesItsNameInBothFormsOfEnglish) {
  Enter(driver);
  auto* iso = static_cast<EFI_COMPONENT_NAME2_PROTOCOL*>(
      bed.protocols.Find(EFI_COMPONENT_NAME_PROTOCOL_GUID));
  auto* rfc = bed.protocols.Find<EFI_COMPONENT_NAME2_PROTOCOL>();
  ASSERT_TRUE(iso != nullptr && rfc != nullptr);
  const struct {
    EFI_COMPONENT_NAME2_PROTOCOL* protocol;
    const char* language;
    bool named;
  } cases[] = {{iso, "eng", true},  {iso, "engl", true},   {iso, "en", false},
               {iso, "fra", false}, {iso, "", false},      {rfc, "en", true},
               {rfc, "eng", false}, {rfc, "en-US", false}, {rfc, "e", false}};
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.language);
    const char16_t* name = nullptr;
    const EFI_STATUS status =
        expected.protocol->GetDriverName(expected.protocol, expected.language, &name);
    EXPECT_STATUS(status, expected.named ? EFI_SUCCESS : EFI_UNSUPPORTED);
    if (expected.named)
      EXPECT_EQ(ViewOf(name), u"Qyx Form Browser Driver");
  }
  Send(DISPLAY_EVENT_EXIT);
}

TEST_F(ConsolesTest, AFailedAttachGivesThemBack) {
  engine.attachStatus = EFI_DEVICE_ERROR;
  EXPECT_STATUS(SendForm({driver.hiiHandle}), EFI_DEVICE_ERROR);
  ExpectConsolesWithThePlatform();

  bed.protocols.Remove(DisplayEngineProtocol::Guid);
  EXPECT_STATUS(SendForm({driver.hiiHandle}), EFI_NOT_FOUND);
  ExpectConsolesWithThePlatform();
}

TEST_F(ConsolesTest, KeyboardsComeAndGo) {
  Enter(driver);
  FakeKeyboard late{NewDevice()};
  PlugIn(late.handle, EFI_CONSOLE_IN_DEVICE_GUID);
  late.Type(u"a");
  Settle();
  late.Type(u"b");
  Unplug(late.handle, EFI_CONSOLE_IN_DEVICE_GUID);
  keyboard.Type(u"c");
  Settle();
  EXPECT_EQ(engine.typed, u"ac");
}

TEST_F(ConsolesTest, WithoutAScreenTheEngineDrawsOnTheSystemConsole) {
  Enter(driver);
  Unplug(screen.handle, EFI_CONSOLE_OUT_DEVICE_GUID);
  Settle();
  EXPECT_THAT(engine.consoles, ElementsAre(systemText.handle));

  PlugIn(screen.handle, EFI_CONSOLE_OUT_DEVICE_GUID);
  Settle();
  EXPECT_THAT(engine.consoles, ElementsAre(screen.handle));
  EXPECT_EQ(engine.Count(DISPLAY_EVENT_SHOW_FORM), 3u);
}

TEST_F(ConsolesTest, ReadyToBootDetachesAndReentryAttaches) {
  bool reenter = true;
  driver.onCall = [&](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
    if (call.action == EFI_BROWSER_ACTION_CHANGED) {
      bed.ReadyToBoot();
      ExpectConsolesWithThePlatform();
      if (std::exchange(reenter, false)) {
        bed.protocols.Install(UiReentryProtocol::Guid, nullptr);
        EXPECT_THAT(engine.consoles, ElementsAre(screen.handle));
      }
    }
    return EFI_SUCCESS;
  };
  Enter(driver);
  Open(1);
  // This time only the next display attaches them.
  Open(1);
  EXPECT_THAT(engine.consoles, ElementsAre(screen.handle));
  EXPECT_EQ(engine.Count(DISPLAY_EVENT_SHOW_FORM), 3u);
  Send(DISPLAY_EVENT_EXIT);
  ExpectConsolesWithThePlatform();
}

TEST_F(ConsolesTest, ReentryAfterTheBrowseHasEndedTakesNothing) {
  driver.actionRequest = EFI_BROWSER_ACTION_REQUEST_EXIT;
  driver.onCall = [&](const FormDriver::Call& call, EFI_IFR_TYPE_VALUE&) {
    if (call.action == EFI_BROWSER_ACTION_CHANGED)
      bed.ReadyToBoot();
    return EFI_SUCCESS;
  };
  Enter(driver);
  Open(1);
  bed.protocols.Install(UiReentryProtocol::Guid, nullptr);
  ExpectConsolesWithThePlatform();
}

TEST_F(ConsolesTest, AreSharedOutAmongTheEngines) {
  ScriptedEngine second{2};
  ScriptedEngine terminalEngine{3, ConsoleKind::TextOutput};
  FakeGraphics reserved{{{8, 8}}, NewDevice()};
  bed.protocols.Install(second.id, nullptr, reserved.handle);
  bed.protocols.Install(ActiveConsoleMarkerProtocol::Guid, nullptr, reserved.handle);
  FakeTextOutput terminal{NewSerialDevice()};
  FakeKeyboard serialKeyboard{NewSerialDevice()};
  Enter(driver);
  EXPECT_THAT(engine.consoles, ElementsAre(screen.handle));
  EXPECT_THAT(second.consoles, ElementsAre(reserved.handle));
  EXPECT_THAT(terminalEngine.consoles, ElementsAre(terminal.handle));

  const auto type = [&](FakeKeyboard& on, std::u16string_view text, uint32_t modifiers = 0) {
    on.Type(text, modifiers);
    Settle();
  };
  type(serialKeyboard, u"s");
  for (const auto* text : {u"a", u"b", u"c"}) {
    type(keyboard, text);
    type(keyboard, u"\t", EFI_LEFT_ALT_PRESSED);
  }
  EXPECT_EQ(second.typed, u"a");
  EXPECT_EQ(terminalEngine.typed, u"sb");
  EXPECT_EQ(engine.typed, u"c");
}

TEST_F(ConsolesTest, TheSystemTableReachesEveryDeviceAndThePriorConsole) {
  Enter(driver);
  auto* out = SystemTable().ConOut;
  EXPECT_OK(out->OutputString(out, u"hi"));
  EXPECT_EQ(screenText.output, u"hi");
  EXPECT_EQ(systemText.output, u"hi");
  EXPECT_EQ(out->Mode->CursorColumn, 2);
  EXPECT_STATUS(out->SetCursorPosition(out, 80, 0), EFI_UNSUPPORTED);

  auto* graphics = bed.protocols.Find<Graphics>(systemText.handle);
  EXPECT_EQ(graphics->Mode->Info->HorizontalResolution, 16u);
  FakeGraphics::Pixel pixel{.Red = 9};
  EXPECT_OK(graphics->Blt(graphics, &pixel, EfiBltVideoFill, 0, 0, 1, 1, 1, 1, 0));
  EXPECT_EQ(systemGraphics.At(1, 1).Red, 9);
  screen.At(1, 1).Red = 5;
  EXPECT_OK(graphics->Blt(graphics, &pixel, EfiBltVideoToBltBuffer, 1, 1, 0, 0, 1, 1, 0));
  EXPECT_EQ(pixel.Red, 5);

  auto* in = SystemTable().ConIn;
  EFI_INPUT_KEY key{};
  EXPECT_STATUS(in->ReadKeyStroke(in, &key), EFI_NOT_READY);
  for (FakeKeyboard* source : {&keyboard, &systemKeyboard}) {
    EXPECT_STATUS(BootServices().CheckEvent(in->WaitForKey), EFI_NOT_READY);
    source->Type(u"k");
    EXPECT_OK(BootServices().CheckEvent(in->WaitForKey));
    EXPECT_OK(in->ReadKeyStroke(in, &key));
  }

  auto* inEx = bed.protocols.Find<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(systemKeyboard.handle);
  const EFI_KEY_TOGGLE_STATE capsLock = EFI_TOGGLE_STATE_VALID | EFI_CAPS_LOCK_ACTIVE;
  EXPECT_OK(inEx->SetState(inEx, &capsLock));
  FakeKeyboard late{NewDevice()};
  PlugIn(late.handle, EFI_CONSOLE_IN_DEVICE_GUID);
  EXPECT_EQ(late.toggleState, capsLock);
}

struct FakeUga : EFI_UGA_DRAW_PROTOCOL {
  FakeUga(EFI_HANDLE handle, uint32_t screenWidth)
      : EFI_UGA_DRAW_PROTOCOL{.GetMode = Thunk<&FakeUga::Describe>, .Blt = Thunk<&FakeUga::Draw>},
        width(screenWidth) {
    Bed().protocols.Install(*this, handle);
  }

  EFI_STATUS Describe(uint32_t* horizontal, uint32_t*, uint32_t*, uint32_t*) {
    *horizontal = width;
    return EFI_SUCCESS;
  }
  EFI_STATUS Draw(FakeGraphics::Pixel*, EFI_GRAPHICS_OUTPUT_BLT_OPERATION, size_t, size_t, size_t,
                  size_t, size_t, size_t, size_t) {
    ++draws;
    return EFI_SUCCESS;
  }

  uint32_t width;
  size_t draws = 0;
};

TEST_F(ConsolesTest, DrawingThroughUgaReachesScreensOfBothKinds) {
  FakeUga prior{systemText.handle, 640};
  FakeTextOutput oldScreen{NewDevice()};
  FakeUga device{oldScreen.handle, 800};
  PlugIn(oldScreen.handle, EFI_CONSOLE_OUT_DEVICE_GUID);
  Enter(driver);

  auto* uga = bed.protocols.Find<EFI_UGA_DRAW_PROTOCOL>(systemText.handle);
  uint32_t width = 0;
  uint32_t other = 0;
  EXPECT_OK(uga->GetMode(uga, &width, &other, &other, &other));
  EXPECT_EQ(width, 800u);
  FakeGraphics::Pixel pixel{.Red = 9};
  EXPECT_OK(uga->Blt(uga, &pixel, EfiBltVideoFill, 0, 0, 0, 0, 1, 1, 0));
  EXPECT_EQ(screen.At(0, 0).Red, 9);
  EXPECT_EQ(device.draws + prior.draws, 2u);

  Send(DISPLAY_EVENT_EXIT);
  EXPECT_EQ(bed.protocols.Find<EFI_UGA_DRAW_PROTOCOL>(systemText.handle), &prior);
}

TEST_F(ConsolesTest, EachSwitchOfTheSplitterLeavesItsProtocolAlone) {
  FakeUga prior{systemText.handle, 640};
  FakeTextOutput oldScreen{NewDevice()};
  FakeUga device{oldScreen.handle, 800};
  PlugIn(oldScreen.handle, EFI_CONSOLE_OUT_DEVICE_GUID);

  browser::Browser().settings.splitter = {.graphicsOutputSwitch = false, .ugaSwitch = false};
  Enter(driver);
  EXPECT_EQ(bed.protocols.Find<Graphics>(systemText.handle), &systemGraphics);
  EXPECT_EQ(bed.protocols.Find<EFI_UGA_DRAW_PROTOCOL>(systemText.handle), &prior);
  Send(DISPLAY_EVENT_EXIT);

  browser::Browser().settings.splitter = {.ugaConsume = false};
  Enter(driver);
  auto* uga = bed.protocols.Find<EFI_UGA_DRAW_PROTOCOL>(systemText.handle);
  FakeGraphics::Pixel pixel{};
  EXPECT_OK(uga->Blt(uga, &pixel, EfiBltVideoFill, 0, 0, 0, 0, 1, 1, 0));
  EXPECT_EQ(device.draws, 0u);
  EXPECT_EQ(prior.draws, 1u);
  Send(DISPLAY_EVENT_EXIT);
}

TEST_F(ConsolesTest, WithoutAScreenTheSplitterKeepsTheCursorItself) {
  Enter(driver);
  Unplug(screen.handle, EFI_CONSOLE_OUT_DEVICE_GUID);
  auto* out = SystemTable().ConOut;
  const auto cursorAfter = [&](const std::u16string& text) {
    EXPECT_OK(out->OutputString(out, text.c_str()));
    return std::pair{out->Mode->CursorColumn, out->Mode->CursorRow};
  };
  EXPECT_EQ(cursorAfter(u"\b"), std::pair(0, 0));
  EXPECT_EQ(cursorAfter(u"ab\r\n"), std::pair(0, 1));
  EXPECT_EQ(cursorAfter(u"\b"), std::pair(79, 0));
  EXPECT_EQ(cursorAfter(u"ab"), std::pair(1, 1));
  EXPECT_EQ(cursorAfter(std::u16string(40, u'\n')), std::pair(1, 24));
}

TEST_F(ConsolesTest, PriorInterfacesThatAreMissingAreSkipped) {
  ASSERT_OK(BootServices().UninstallProtocolInterface(systemText.handle, &Graphics::Guid,
                                                      static_cast<Graphics*>(&systemGraphics)));
  SystemTable().ConIn = nullptr;
  Enter(driver);
  auto* in = SystemTable().ConIn;
  EFI_INPUT_KEY key{};
  EXPECT_OK(in->Reset(in, false));
  EXPECT_STATUS(BootServices().CheckEvent(in->WaitForKey), EFI_NOT_READY);
  EXPECT_STATUS(in->ReadKeyStroke(in, &key), EFI_NOT_READY);
  Send(DISPLAY_EVENT_EXIT);
  EXPECT_EQ(bed.protocols.Find<Graphics>(systemText.handle), nullptr);
}

TEST_F(ConsolesTest, AnInterfaceThatThePlatformWithdrawsIsStoodInFor) {
  platformConsoles.onRelease = [&] {
    (void)BootServices().UninstallProtocolInterface(systemText.handle, &Graphics::Guid,
                                                    static_cast<Graphics*>(&systemGraphics));
  };
  Enter(driver);
  EXPECT_NE(bed.protocols.Find<Graphics>(systemText.handle), nullptr);
  Send(DISPLAY_EVENT_EXIT);
  EXPECT_EQ(bed.protocols.Find<Graphics>(systemText.handle), nullptr);
}

}  // namespace
}  // namespace qyx::test
