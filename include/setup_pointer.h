// The mouse cursor and on-screen keyboard of the setup utility.
#pragma once

#include "include/geometry.h"
#include "include/pcd_tokens.h"
#include "platform/runtime/lock.h"
#include "platform/uefi/base.h"
#include "platform/uefi/graphics.h"

namespace qyx {

// While true, StartKeyboard shows no keyboard.
inline constexpr Pcd<bool> NoOnScreenKeyboardPcd{SystemPcdTokenSpace, 0x22};

// A picture that lies over the screen. Right and bottom are exclusive; rows have no padding.
struct OverlayRecord {
  BOOLEAN visible;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels;  // The fourth byte is alpha.
  Rect rectangle;
};
static_assert(sizeof(OverlayRecord) == 32 && offsetof(OverlayRecord, pixels) == 8 &&
              offsetof(OverlayRecord, rectangle) == 16);

struct KeyboardAttributes {
  // The bits of `mask`: which fields count.
  static constexpr uint32_t X = 0x01;
  static constexpr uint32_t Y = 0x02;
  static constexpr uint32_t WidthPercent = 0x04;
  static constexpr uint32_t HeightPercent = 0x08;
  static constexpr uint32_t Fixed = 0x10;
  static constexpr uint32_t FontSize = 0x20;
  static constexpr uint32_t All = 0x3F;

  uint32_t reserved;
  uint32_t mask;
  BOOLEAN visible;  // Can only be read.
  BOOLEAN fixed;
  int32_t x;
  int32_t y;
  uint32_t widthPercent;
  uint32_t heightPercent;
  uint16_t fontSize;
};
static_assert(sizeof(KeyboardAttributes) == 32 && offsetof(KeyboardAttributes, x) == 12);

namespace pointer {
class OnScreenKeyboard;
}

// The pointing devices that the pointer started with: the console's relative one first, then its
// absolute one. Pool memory, with room for one device more.
struct PointerDeviceList {
  enum class Kind : uint64_t { Relative = 0, Absolute = 1 };
  struct Entry {
    Kind kind;
    void* device;  // EFI_SIMPLE_POINTER_PROTOCOL or EFI_ABSOLUTE_POINTER_PROTOCOL.
  };

  uint64_t count;
  Entry entries[3];
};
static_assert(sizeof(PointerDeviceList) == 56 && offsetof(PointerDeviceList, entries) == 8);

// Where the cursor may go: the first display, both ends included. All zero without a display.
struct CursorRange {
  int64_t minX;
  int64_t minY;
  int64_t maxX;
  int64_t maxY;
};

struct PointerEvent {
  uint32_t x;
  uint32_t y;
  uint32_t z;  // Always zero.
  BOOLEAN left;
  BOOLEAN right;
};
static_assert(sizeof(PointerEvent) == 16);

// The entry at `writeIndex` follows the pointer; a change of buttons commits it and starts the
// next.
struct PointerEventRing {
  static constexpr size_t Capacity = 32;

  PointerEvent entries[Capacity];
  uint64_t writeIndex;
  uint64_t readIndex;
};

// The members, and the pointer driver's state behind them, each fact in one field. Other images
// reach the fields at fixed distances from the interface: the display engine reads `started` and,
// under `lock`, reads the cursor position and writes the pixels and rectangle of `cursorOverlay`;
// those pixels are pool memory and become the driver's.
struct SetupPointerProtocol {
  static constexpr EFI_GUID Guid = "ec002edf-15e9-499e-adb1-3d7bb12947f5"_guid;

  EFI_EVENT pollEvent;  // The 20 ms timer while started.

  EFI_STATUS(EFIAPI* PointerStart)(SetupPointerProtocol* self);
  EFI_STATUS(EFIAPI* PointerClose)(SetupPointerProtocol* self);
  // EFI_NOT_READY when nothing has happened.
  EFI_STATUS(EFIAPI* PointerQueryState)(SetupPointerProtocol* self, uint64_t* x, uint64_t* y,
                                        BOOLEAN* left, BOOLEAN* right);
  EFI_STATUS(EFIAPI* StartKeyboard)(SetupPointerProtocol* self, uint64_t x, uint64_t y);
  EFI_STATUS(EFIAPI* CloseKeyboard)(SetupPointerProtocol* self);
  EFI_STATUS(EFIAPI* PointerReserved)(SetupPointerProtocol* self, BOOLEAN);
  EFI_STATUS(EFIAPI* SetKeyboardAttributes)(SetupPointerProtocol* self,
                                            const KeyboardAttributes* attributes);
  EFI_STATUS(EFIAPI* GetKeyboardAttributes)(SetupPointerProtocol* self,
                                            KeyboardAttributes* attributes);

  PointerDeviceList* devices;  // Null while stopped.
  LIST_ENTRY gopHooks;         // The hooked displays.
  Lock lock;
  EFI_EVENT simplePointerArrival;  // These two while started.
  EFI_EVENT absolutePointerArrival;
  EFI_EVENT textOutputArrival;
  BOOLEAN started;
  BOOLEAN eventPending;  // Also while the indexes are equal: the entry may have moved since.
  uint8_t reserved1[14];
  BOOLEAN legacyBiosPresent;
  BOOLEAN readyToBoot;  // Until the setup utility runs again.
  EFI_STATUS(EFIAPI* savedStartImage)(EFI_HANDLE image, size_t* exitDataSize, char16_t** exitData);
  CursorRange cursorRange;
  BOOLEAN leftButton;  // As the last poll found them.
  BOOLEAN rightButton;
  OverlayRecord cursorOverlay;
  BOOLEAN hideCursorOnAbsolute;  // Always true: the finger is where the cursor would be.
  BOOLEAN cursorSuppressed;      // Always false.
  int32_t cursorX;               // Both are -1 while there is no display.
  int32_t cursorY;
  pointer::OnScreenKeyboard* keyboard;  // Null while it is closed.
  OverlayRecord
      keyboardOverlay;  // Hidden while it is closed, but for the corner where it was last.
  uint8_t reserved2[9];
  BOOLEAN keyboardFixed;  // A press on its background does not drag it.
  uint32_t reserved3[2];
  uint32_t keyboardWidthPercent;  // Of the cursor range; zero keeps the layout's own size.
  uint32_t keyboardHeightPercent;
  uint16_t keyboardFontSize;  // Zero is the layout's.
  PointerEventRing ring;
};

// Where a separately built display engine looks for the fields.
#define QYX_POINTER_FIELD(field, offset, width)                      \
  static_assert(offsetof(SetupPointerProtocol, field) == (offset) && \
                sizeof(SetupPointerProtocol::field) == (width))
QYX_POINTER_FIELD(pollEvent, 0x000, 8);
QYX_POINTER_FIELD(PointerStart, 0x008, 8);
QYX_POINTER_FIELD(PointerClose, 0x010, 8);
QYX_POINTER_FIELD(PointerQueryState, 0x018, 8);
QYX_POINTER_FIELD(StartKeyboard, 0x020, 8);
QYX_POINTER_FIELD(CloseKeyboard, 0x028, 8);
QYX_POINTER_FIELD(PointerReserved, 0x030, 8);
QYX_POINTER_FIELD(SetKeyboardAttributes, 0x038, 8);
QYX_POINTER_FIELD(GetKeyboardAttributes, 0x040, 8);
QYX_POINTER_FIELD(devices, 0x048, 8);
QYX_POINTER_FIELD(gopHooks, 0x050, 16);
QYX_POINTER_FIELD(lock, 0x060, 24);
QYX_POINTER_FIELD(simplePointerArrival, 0x078, 8);
QYX_POINTER_FIELD(absolutePointerArrival, 0x080, 8);
QYX_POINTER_FIELD(textOutputArrival, 0x088, 8);
QYX_POINTER_FIELD(started, 0x090, 1);
QYX_POINTER_FIELD(eventPending, 0x091, 1);
QYX_POINTER_FIELD(reserved1, 0x092, 14);
QYX_POINTER_FIELD(legacyBiosPresent, 0x0A0, 1);
QYX_POINTER_FIELD(readyToBoot, 0x0A1, 1);
QYX_POINTER_FIELD(savedStartImage, 0x0A8, 8);
QYX_POINTER_FIELD(cursorRange.minX, 0x0B0, 8);
QYX_POINTER_FIELD(cursorRange.minY, 0x0B8, 8);
QYX_POINTER_FIELD(cursorRange.maxX, 0x0C0, 8);
QYX_POINTER_FIELD(cursorRange.maxY, 0x0C8, 8);
QYX_POINTER_FIELD(leftButton, 0x0D0, 1);
QYX_POINTER_FIELD(rightButton, 0x0D1, 1);
QYX_POINTER_FIELD(cursorOverlay, 0x0D8, 32);
QYX_POINTER_FIELD(cursorOverlay.visible, 0x0D8, 1);
QYX_POINTER_FIELD(cursorOverlay.pixels, 0x0E0, 8);
QYX_POINTER_FIELD(cursorOverlay.rectangle, 0x0E8, 16);
QYX_POINTER_FIELD(hideCursorOnAbsolute, 0x0F8, 1);
QYX_POINTER_FIELD(cursorSuppressed, 0x0F9, 1);
QYX_POINTER_FIELD(cursorX, 0x0FC, 4);
QYX_POINTER_FIELD(cursorY, 0x100, 4);
QYX_POINTER_FIELD(keyboard, 0x108, 8);
QYX_POINTER_FIELD(keyboardOverlay, 0x110, 32);
QYX_POINTER_FIELD(reserved2, 0x130, 9);
QYX_POINTER_FIELD(keyboardFixed, 0x139, 1);
QYX_POINTER_FIELD(reserved3, 0x13C, 8);
QYX_POINTER_FIELD(keyboardWidthPercent, 0x144, 4);
QYX_POINTER_FIELD(keyboardHeightPercent, 0x148, 4);
QYX_POINTER_FIELD(keyboardFontSize, 0x14C, 2);
QYX_POINTER_FIELD(ring.entries, 0x150, 512);
QYX_POINTER_FIELD(ring.writeIndex, 0x350, 8);
QYX_POINTER_FIELD(ring.readIndex, 0x358, 8);
#undef QYX_POINTER_FIELD
static_assert(sizeof(SetupPointerProtocol) == 0x360);

}  // namespace qyx
