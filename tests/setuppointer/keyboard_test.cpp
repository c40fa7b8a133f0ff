#include <gmock/gmock.h>

#include "library/graphics/rectangle.h"
#include "platform/uefi/legacy_bios.h"
#include "tests/setuppointer/pointer_bed.h"
#include "tests/support/expect.h"
#include "tests/support/pictures/picture.h"

namespace qyx::pointer {
namespace {

using namespace std::chrono_literals;

// Places on the keyboard at its design size.
constexpr Point KeyA{140, 200}, Key1{90, 90}, KeyF10{660, 40}, Shift{60, 270}, Caps{50, 200};
constexpr Point CloseKey{840, 330}, Background{400, 10};

class KeyboardTest : public testing::Test, protected PointerBed {
 protected:
  KeyboardTest() : PointerBed{{1280, 720}} { EXPECT_OK(pointer->StartKeyboard(pointer, 100, 200)); }

  Rect Area() const { return pointer->keyboardOverlay.rectangle; }
  bool Shown() const { return pointer->keyboardOverlay.visible; }
  void PointAt(Point place) { MoveTo({Area().left + place.x, Area().top + place.y}); }

  void Click(Point place) {
    PointAt(place);
    SetButton(true);
    SetButton(false);
  }

  EFI_HANDLE Device() {
    const auto handles = bed.protocols.HandlesWith(EFI_CONSOLE_IN_DEVICE_GUID);
    return handles.empty() ? nullptr : handles[0];
  }
  auto* Input() { return FindProtocol<EFI_SIMPLE_TEXT_INPUT_PROTOCOL>(Device()); }
  auto* InputEx() { return FindProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(Device()); }

  EFI_INPUT_KEY Read() {
    EFI_INPUT_KEY key{};
    (void)Input()->ReadKeyStroke(Input(), &key);
    return key;
  }

  std::u16string Type(std::initializer_list<Point> places) {
    std::u16string text;
    for (const Point place : places) {
      Click(place);
      if (const char16_t character = Read().UnicodeChar)
        text += character;
    }
    return text;
  }

  test::Picture Screen() const { return test::Picture::Of(display.frame, {1280, 720}); }

  void Set(const KeyboardAttributes& attributes) {
    EXPECT_OK(pointer->SetKeyboardAttributes(pointer, &attributes));
  }

  // The left button of each pointer event that waits to be read.
  std::vector<bool> LeftButtonOfEvents() {
    std::vector<bool> buttons;
    uint64_t x = 0, y = 0;
    BOOLEAN left = false, right = false;
    while (Succeeded(pointer->PointerQueryState(pointer, &x, &y, &left, &right)))
      buttons.push_back(left != 0);
    return buttons;
  }
};

TEST_F(KeyboardTest, LatchesShiftForOneKeyAndCapsLockForLetters) {
  EXPECT_EQ(Type({KeyA, Shift, KeyA, KeyA, Shift, Key1, Shift, Shift, Key1}), u"aAa!1");
  EXPECT_EQ(Type({Caps, KeyA, Key1, Shift, KeyA, KeyA}), u"A1aA");
  EXPECT_EQ(console.toggleState, EFI_TOGGLE_STATE_VALID | EFI_CAPS_LOCK_ACTIVE);

  // Another keyboard turns it off.
  const EFI_KEY_TOGGLE_STATE off = EFI_TOGGLE_STATE_VALID, invalid = 0;
  EXPECT_STATUS(InputEx()->SetState(InputEx(), &invalid), EFI_UNSUPPORTED);
  ASSERT_OK(InputEx()->SetState(InputEx(), &off));
  EXPECT_EQ(Type({KeyA}), u"a");
}

TEST_F(KeyboardTest, ServesBothInputProtocolsAndKeepsItsClicksToItself) {
  EXPECT_THAT(bed.protocols.connected, testing::Contains(Device()));
  EXPECT_STATUS(BootServices().CheckEvent(Input()->WaitForKey), EFI_NOT_READY);
  Click(Caps);
  Click(KeyF10);
  EXPECT_OK(BootServices().CheckEvent(Input()->WaitForKey));
  EXPECT_OK(BootServices().CheckEvent(InputEx()->WaitForKeyEx));

  EFI_KEY_DATA key;
  ASSERT_OK(InputEx()->ReadKeyStrokeEx(InputEx(), &key));
  EXPECT_EQ(key.Key, (EFI_INPUT_KEY{SCAN_F10, 0}));
  EXPECT_EQ(key.KeyState.KeyToggleState, 0x84);
  EXPECT_STATUS(InputEx()->ReadKeyStrokeEx(InputEx(), &key), EFI_NOT_READY);
  EXPECT_THAT(LeftButtonOfEvents(), testing::ElementsAre(false)) << "only where the cursor went";
}

// UEFI allows connecting and disconnecting drivers only up to TPL_CALLBACK, and the bed fails a
// test that does so above it.
TEST_F(KeyboardTest, PlugsItsDeviceInAndOutOnceTheTplHasDropped) {
  std::optional<RaisedTpl> locked{TPL_NOTIFY};
  EXPECT_OK(pointer->CloseKeyboard(pointer));
  EXPECT_NE(Device(), nullptr);
  locked.reset();
  EXPECT_EQ(Device(), nullptr);

  locked.emplace(TPL_NOTIFY);
  EXPECT_OK(pointer->StartKeyboard(pointer, 100, 200));
  EXPECT_EQ(Device(), nullptr);
  locked.reset();
  ASSERT_NE(Device(), nullptr);
  EXPECT_THAT(bed.protocols.connected, testing::Contains(Device()));
  EXPECT_EQ(Type({KeyA}), u"a");
}

TEST_F(KeyboardTest, NotifiesOfRegisteredKeys) {
  static int calls;
  calls = 0;
  const EFI_KEY_DATA key{{SCAN_F10, 0}};
  void* registration = nullptr;
  auto count = [](EFI_KEY_DATA*) EFIAPI { return ++calls, EFI_SUCCESS; };
  ASSERT_OK(InputEx()->RegisterKeyNotify(InputEx(), &key, count, &registration));
  Type({KeyA, KeyF10});
  ASSERT_OK(InputEx()->UnregisterKeyNotify(InputEx(), registration));
  Type({KeyF10});
  EXPECT_EQ(calls, 1);
  EXPECT_STATUS(InputEx()->UnregisterKeyNotify(InputEx(), registration), EFI_INVALID_PARAMETER);
}

TEST_F(KeyboardTest, NotifiesTheNextListenerAfterOneThatUnregistersItself) {
  static EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* input;
  static void* first;
  static int calls;
  input = InputEx();
  calls = 0;
  const EFI_KEY_DATA key{{SCAN_F10, 0}};
  void* second = nullptr;
  auto leave = [](EFI_KEY_DATA*) EFIAPI { return input->UnregisterKeyNotify(input, first); };
  auto count = [](EFI_KEY_DATA*) EFIAPI { return ++calls, EFI_SUCCESS; };
  ASSERT_OK(input->RegisterKeyNotify(input, &key, leave, &first));
  ASSERT_OK(input->RegisterKeyNotify(input, &key, count, &second));
  Type({KeyF10});
  EXPECT_EQ(calls, 1);
}

TEST_F(KeyboardTest, RepeatsAHeldKeyUntilThePointerLeavesIt) {
  auto comesAfter = [&](test::Duration delay) {
    bed.events.Advance(delay - 10us);
    const bool early = Read().UnicodeChar != 0;
    bed.events.Advance(10us);
    return !early && Read().UnicodeChar == u'a';
  };
  PointAt(KeyA);
  SetButton(true);
  EXPECT_EQ(Read().UnicodeChar, u'a');
  EXPECT_TRUE(comesAfter(500ms));
  EXPECT_TRUE(comesAfter(31'250us));
  EXPECT_TRUE(comesAfter(31'250us));

  PointAt(Key1);
  Read();
  Poll(30);
  EXPECT_EQ(Read(), EFI_INPUT_KEY{});
}

TEST_F(KeyboardTest, IgnoresAPressThatBeganOutside) {
  PointAt({-5, -5});
  SetButton(true);
  PointAt(KeyA);
  SetButton(false);
  EXPECT_EQ(Read(), EFI_INPUT_KEY{});
  EXPECT_THAT(LeftButtonOfEvents(), testing::ElementsAre(true, false));
}

TEST_F(KeyboardTest, IsDraggedByItsBackgroundUnlessFixed) {
  auto dragTo = [&](Point target) {
    PointAt(Background);
    SetButton(true);
    MoveTo(target);
    SetButton(false);
  };
  dragTo({450, 110});
  EXPECT_EQ(Area().TopLeft(), (Point{50, 100}));
  dragTo({1200, 0});
  EXPECT_EQ(Area(), (Rect{379, 0, 1279, 378}));
  MoveTo({600, 100});
  EXPECT_EQ(Screen().BoundsOfAllBut(0xFF000000), Area());

  Set({.mask = KeyboardAttributes::Fixed, .fixed = true});
  dragTo({0, 0});
  EXPECT_EQ(Area().left, 379);
}

TEST_F(KeyboardTest, ClosesWhenItsCloseKeyIsReleased) {
  PointAt(CloseKey);
  SetButton(true);
  EXPECT_TRUE(Shown());
  SetButton(false);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Device(), nullptr);
  EXPECT_LT(Screen().BoundsOfAllBut(0xFF000000).Width(), 20);

  bed.pcds.Set(NoOnScreenKeyboardPcd, true);
  EXPECT_OK(pointer->StartKeyboard(pointer, 0, 0));
  EXPECT_FALSE(Shown());
}

TEST_F(KeyboardTest, StaysSafeToReadWhenItsDeviceCannotBeRemoved) {
  bed.FailService("DisconnectController", EFI_ACCESS_DENIED);
  Click(KeyA);
  ASSERT_OK(pointer->CloseKeyboard(pointer));
  ASSERT_NE(Device(), nullptr);
  EXPECT_EQ(Read(), EFI_INPUT_KEY{});

  ASSERT_OK(pointer->StartKeyboard(pointer, 0, 0));
  EXPECT_EQ(Type({KeyA}), u"a");
}

TEST_F(KeyboardTest, TakesItsSizeFromTheAttributesAndOutlivesAModeChange) {
  Set({.mask = KeyboardAttributes::WidthPercent | KeyboardAttributes::Y,
       .y = 7,
       .widthPercent = 100});
  EXPECT_EQ(Area(), (Rect{0, 7, 1279, 385}));
  EXPECT_EQ(Type({{KeyA.x * 1279 / 900, KeyA.y}}), u"a");

  ASSERT_OK(display.SetMode(&display, 1));
  KeyboardAttributes attributes{};
  ASSERT_OK(pointer->GetKeyboardAttributes(pointer, &attributes));
  EXPECT_TRUE(attributes.visible && attributes.y == 7 && attributes.widthPercent == 100);
  EXPECT_EQ(Area().Width(), 1023);
}

TEST_F(KeyboardTest, FollowsTheCapsLockOfALegacyBios) {
  bed.hardware.Map(board::BusSpace::Memory, 0x417, 1)[0] = 0x40;
  EXPECT_EQ(Type({KeyA}), u"a") << "without a legacy BIOS the byte means nothing";

  static int legacyBios;
  bed.protocols.Install(EFI_LEGACY_BIOS_PROTOCOL_GUID, &legacyBios);
  ASSERT_OK(pointer->PointerClose(pointer));
  ASSERT_OK(pointer->StartKeyboard(pointer, 100, 200));
  EXPECT_EQ(Type({KeyA}), u"A");
}

TEST_F(KeyboardTest, ShowsItsLatchedKeysAndTheirLabels) {
  hii.font.drawn.clear();
  Click(Shift);
  MoveTo({0, 0});
  EXPECT_PICTURE(Screen().Cropped(Area()), "shifted_keyboard");
  EXPECT_THAT(hii.font.drawn, testing::IsSupersetOf({testing::FieldsAre(u"A", 137, 199),
                                                     testing::FieldsAre(u"F10", 656, 30),
                                                     testing::FieldsAre(u"!", 91, 80)}));
}

TEST(KeyboardFontTest, DrawsAScalableFontGlyphByGlyphAndClipsIt) {
  auto draw = [](const std::u16string& font, uint32_t percent) {
    PointerBed scene{{1024, 768}};
    scene.hii.font.extraFont = font;
    const KeyboardAttributes size{
        .mask = KeyboardAttributes::WidthPercent | KeyboardAttributes::HeightPercent,
        .widthPercent = percent,
        .heightPercent = percent};
    EXPECT_OK(scene.pointer->SetKeyboardAttributes(scene.pointer, &size));
    EXPECT_OK(scene.pointer->StartKeyboard(scene.pointer, 0, 0));
    EXPECT_EQ(scene.hii.font.drawn.empty(), !font.empty());
    return test::Picture::Of(scene.display.frame, {1024, 768});
  };
  EXPECT_EQ(draw(u"ttf", 0), draw(u"", 0));
  EXPECT_EQ(draw(u"ttf", 2).Cropped({0, 0, 500, 300}).BoundsOfAllBut(0xFF000000),
            (Rect{0, 0, 20, 15}));
}

}  // namespace
}  // namespace qyx::pointer
