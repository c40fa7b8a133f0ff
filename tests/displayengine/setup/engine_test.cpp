// The driver: its displays and their modes, its cursor, and the aids for developers.
#include "tests/displayengine/setup/setup_test.h"

#include "board/defaults/setup_settings.h"
#include "displayengine/setup/developer/profiler.h"
#include "displayengine/setup/graphics_modes.h"
#include "displayengine/setup/native_resolution.h"
#include "displayengine/setup/resolution.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/toolkit.h"
#include "include/badging.h"
#include "include/display_engine.h"
#include "include/resolution_gate.h"
#include "include/setup_pointer.h"
#include "library/chipset/timer.h"

namespace qyx::test {
namespace {

using canvas::Resolution;

TEST(Modes, TheClosestIsChosen) {
  const struct {
    std::vector<FakeGraphics::Resolution> modes;
    Resolution expected;
  } cases[] = {
      {{{1024, 768}, {1920, 1440}, {1920, 1200}}, {1920, 1200}},
      {{{1280, 720}, {1600, 900}}, {1600, 900}},
      {{{1920, 900}, {1920, 1000}, {1600, 1200}}, {1920, 1000}},
      {{{1920, 900}, {3840, 2160}, {2560, 1440}}, {2560, 1440}},
      {{{2048, 1536}, {2560, 1440}}, {2560, 1440}},  // Larger, but of the wanted shape.
  };
  for (const auto& [modes, expected] : cases) {
    TestBed bed;
    FakeGraphics display{modes};
    ASSERT_OK(canvas::SetBestGopMode(display, {1920, 1080}, {1024, 768}));
    EXPECT_EQ(display.Width(), expected.width);
    EXPECT_EQ(display.Height(), expected.height);
  }
}

TEST(Modes, TheLayoutFitsOtherMonitors) {
  SetupBed tall{{.modes = {{1024, 768}, {1920, 1200}}}};
  tall.EnterSetup();
  EXPECT_EQ(tall.Find(u"QyxSetupMenuPanel").ScreenRect(), (Rect{0, 135, 440, 1006}));
}

TEST(Modes, TheLayoutShrinksForASmallMonitor) {
  SetupBed small{{.modes = {{1280, 720}, {1600, 900}}}};
  small.EnterSetup();
  EXPECT_EQ(small.Find(u"QyxSetupMenuPanel").ScreenRect(), (Rect{0, 75, 440, 766}));
  EXPECT_EQ(small.ColorAt({20, 340}), Highlight);
}

TEST(Modes, ValuesStayInSightOnASmallMonitor) {
  SetupBed small{{.modes = {{1366, 768}}}};
  small.EnterSetup();
  small.Press({SCAN_DOWN, SCAN_RIGHT});
  const canvas::Control& page = small.Find(u"QyxSetupPagePanel");
  const canvas::Control& row = small.Row(u"Start-up Screen Resolution");
  EXPECT_LE(row.FindChild(u"OptionContainer")->ScreenRect().right, row.ScreenRect().right);
  EXPECT_PICTURE(PictureOf(small, page), "narrow_rows");
}

class Resolutions : public BedTest {
 protected:
  void OpenGate(uint8_t wantsNative) {
    board::SetupBytes setup{};
    setup[SetupFields.nativeResolution.offset] = wantsNative;
    bed.variables.Set(SetupVariable.name, SetupVariable.vendor, setup);
    bed.protocols.Install(ResolutionGateProtocol::Guid, nullptr);
  }

  Resolution Native() {
    canvas::ResolutionRecord* record = nullptr;
    EXPECT_STATUS(policy.OemGetDisplayResolution(record), EFI_MEDIA_CHANGED);
    return record->native;
  }

  canvas::Settings settings;
  canvas::ResolutionPolicy policy{settings};
};

TEST_F(Resolutions, TheDesignSizeNeedsTheGate) {
  EXPECT_EQ(policy.GetEngineResolution(EngineIdGuid), (Resolution{800, 600}));
  OpenGate(0);
  EXPECT_EQ(policy.GetEngineResolution(EngineIdGuid), (Resolution{1920, 1080}));
  EXPECT_EQ(Native(), (Resolution{1920, 1080}));

  settings.panelRotationSupport = true;
  bed.pcds.Set(canvas::PanelRotatedFlag, true);
  EXPECT_EQ(policy.GetEngineResolution(EngineIdGuid), (Resolution{1080, 1920}));

  settings.engineResolution.design = canvas::ResolutionFromTable;
  settings.resolutionTable = {{{TestGuid(1), {1, 2}}, {EngineIdGuid, {1366, 768}}}};
  EXPECT_EQ(policy.GetEngineResolution(EngineIdGuid), (Resolution{1366, 768}));
}

TEST_F(Resolutions, ARecoveryBootKeepsTheDesignSize) {
  bed.tables.SetBootMode(BOOT_IN_RECOVERY_MODE);
  OpenGate(1);
  EXPECT_EQ(Native(), (Resolution{1920, 1080}));
}

TEST_F(Resolutions, ThePanelIsAsLargeAsTheFirstLogoThatHasAPlace) {
  // Three logos of one byte, their number. The first has no decoder, and the second no place.
  BadgingProtocol badging{
      .GetImage =
          [](BadgingProtocol*, uint32_t* instance, const LogoType*, ImageFormat* format,
             uint8_t** image, size_t* size, LogoAttribute*, size_t*, size_t*) EFIAPI {
            if (++*instance > 3)
              return EFI_NOT_FOUND;
            *format = *instance == 1 ? ImageFormat::Jpeg : ImageFormat::Tga;
            *image = static_cast<uint8_t*>(AllocateCopyPool(instance, *size = 1));
            return EFI_SUCCESS;
          },
      .GetPosition = [](BadgingProtocol*, LogoType, uint32_t width, uint32_t, uint64_t*, uint64_t*)
                         EFIAPI -> BOOLEAN { return width != 200; }};
  TgaDecoderProtocol decoder{
      {[](ImageDecoder*, const uint8_t* image, size_t, FakeGraphics::Pixel** pixels, size_t* size,
          size_t* height, size_t* width, size_t*, size_t*) EFIAPI {
        *width = *image * size_t{100};
        *height = 50;
        *size = *width * *height * sizeof **pixels;
        *pixels = static_cast<FakeGraphics::Pixel*>(AllocatePool(*size));
        return EFI_SUCCESS;
      }}};
  EXPECT_STATUS(canvas::GetNativePanelResolution(), EFI_UNSUPPORTED);

  FakeTextOutput console;
  console.MakeConsole();
  const FakeGraphics display{{{8, 8}}, console.handle};
  bed.protocols.Install(badging);
  bed.protocols.Install(decoder);
  OpenGate(1);
  const LeakCheck leaks;
  EXPECT_EQ(Native(), (Resolution{300, 50}));
}

TEST(Engine, RefusesWhatItCannotShow) {
  SetupBed setup;
  DisplayEngineProtocol& engine = *setup.bed.protocols.Find<DisplayEngineProtocol>();
  const BrowserConsoleDevice keyboard{.handle = setup.keyboard.handle};
  EXPECT_STATUS(engine.SupportsConsole(&engine, &keyboard), EFI_UNSUPPORTED);
  EXPECT_STATUS(engine.AttachConsole(&engine, &keyboard), EFI_UNSUPPORTED);
  EXPECT_STATUS(engine.AttachConsole(&engine, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(engine.DetachConsole(&engine, &keyboard), EFI_NOT_FOUND);
  const auto key = MakeEvent<KeyEvent>(DISPLAY_EVENT_KEY);
  EXPECT_STATUS(engine.Notify(&engine, &key.header), EFI_NOT_READY);
}

// Without a display nobody could answer the dialog, and the browser would wait for ever.
TEST(Engine, LosingItsLastDisplayCancelsTheOpenDialog) {
  SetupBed setup;
  EFI_INPUT_KEY key{};
  setup.Start(
      [&] { return setup.Dialogs().ConfirmDialog(ConfirmKind::YesNo, 0, 0, 0, &key, u"Go on?"); });
  ASSERT_NE(setup.Dialog(), nullptr);
  DisplayEngineProtocol& engine = *setup.bed.protocols.Find<DisplayEngineProtocol>();
  const BrowserConsoleDevice display{.handle = setup.display.handle};
  EXPECT_OK(engine.DetachConsole(&engine, &display));
  setup.Wait(10ms);
  EXPECT_TRUE(setup.firmware.outcome) << "the dialog's call has returned";
  EXPECT_EQ(key.ScanCode, SCAN_ESC);
}

TEST(Engine, TwoDisplaysShowTheSame) {
  SetupBed setup;
  FakeGraphics second{{{640, 480}, {1920, 1080}}, NewFormDriver()};
  setup.bed.protocols.Install(EFI_CONSOLE_OUT_DEVICE_GUID, nullptr, second.handle);
  setup.EnterSetup();
  setup.Press({SCAN_DOWN, SCAN_F10});
  ASSERT_NE(setup.Dialog(), nullptr);
  EXPECT_EQ(Screenshot(second), Screenshot(setup.display));
}

TEST(Engine, ThePointerShowsTheEnginesCursor) {
  SetupBed setup;
  setup.EnterSetup();
  const OverlayRecord& cursor = setup.bed.protocols.Find<SetupPointerProtocol>()->cursorOverlay;
  const EFI_IMAGE_INPUT image = Must(canvas::LoadEngineImage(canvas::CursorImageId));
  ASSERT_EQ(cursor.rectangle.Width(), image.Width);
  ASSERT_EQ(cursor.rectangle.Height(), image.Height);
  EXPECT_TRUE(std::equal(image.Bitmap, image.Bitmap + image.Width * image.Height, cursor.pixels));
}

TEST(DeveloperKeys, DoNothingUnlessBuiltIn) {
  SetupBed setup;
  setup.EnterSetup();
  setup.Type(u"n1");
  EXPECT_EQ(setup.MainWindow().ScreenRect().Width(), 1920);
  EXPECT_EQ(setup.ColorAt({20, 340}), Highlight);
}

TEST(DeveloperKeys, TurnPagesResizeAndCountFrames) {
  SetupBed setup{{.engine = {.developerKeys = true}}};
  setup.EnterSetup();
  setup.Type(u"P");
  EXPECT_EQ(setup.ColorAt({20, 560}), Highlight) << "before the first page comes the last";
  setup.Type(u"nn0");
  EXPECT_EQ(setup.ColorAt({20, 400}), Highlight);
  EXPECT_TRUE(canvas::Toolkit().layoutTrace);

  const auto hasText = [&] {
    return !IsRectEmpty(Screenshot(setup.display).Cropped({0, 0, 300, 20}).BoundsOfAllBut(White));
  };
  for (const char16_t mode : {u'3', u'4', u'5'}) {
    setup.Press({mode});
    setup.Wait(20ms);
    setup.bed.events.Spend(1s);
    setup.Wait(40ms);
    EXPECT_TRUE(hasText());
    EXPECT_EQ(setup.ColorAt({20, 400}) == Highlight, mode != u'4') << "this one covers the page";
    // Only the idle mode waits for its next report to draw the text again.
    setup.MainWindow().Invalidate();
    setup.Wait(40ms);
    EXPECT_EQ(hasText(), mode != u'5');
    setup.Press({mode});
    EXPECT_FALSE(hasText());
  }
  setup.Type(u"2");
  EXPECT_EQ(setup.MainWindow().ScreenRect(), (Rect{0, 0, 1366, 768}));
}

TEST(Profiler, UnitsAreWhatTheirNamesSay) {
  using Profiler = canvas::Profiler;
  TestBed bed;
  Profiler profiler{CalculateTscFrequency()};
  profiler.ProfilerStart(7);
  bed.events.Advance(2500ms);
  EXPECT_NEAR(profiler.ProfilerStop(7), 2'500'000, 25'000);
  ASSERT_OK(profiler.ProfilerSetUnit(Profiler::Unit::Milliseconds));
  EXPECT_NEAR(profiler.ProfilerRead(7, Profiler::Profiling::On, Profiler::AfterReading::Reset),
              2500, 25);
  EXPECT_EQ(profiler.ProfilerRead(7), 0U);
  EXPECT_EQ(profiler.ProfilerStop(Profiler::SlotCount), 0U);
  // A measurement that is turned off where it is called touches nothing.
  profiler.ProfilerStart(7, Profiler::Profiling::Off);
  bed.events.Advance(1ms);
  EXPECT_EQ(profiler.ProfilerStop(7, Profiler::Profiling::Off), 0U);
  EXPECT_EQ(profiler.Count(7), 0U);
  profiler.ProfilerStart(7);
  bed.events.Advance(1ms);
  EXPECT_NE(profiler.ProfilerStop(7), 0U);
  EXPECT_EQ(profiler.ProfilerRead(7, Profiler::Profiling::Off), 0U);
  EXPECT_EQ(profiler.Count(7), 1U);
  EXPECT_STATUS(profiler.ProfilerSetUnit(Profiler::Unit{3}), EFI_UNSUPPORTED);
  EXPECT_EQ(Profiler{uint64_t{1} << 40}.Nanoseconds(uint64_t{3} << 39), 1'500'000'000U);
}

}  // namespace

}  // namespace qyx::test
