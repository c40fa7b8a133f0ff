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

struct PointerDeviceList;

// A picture that lies over the screen. Right and bottom are exclusive; rows have no padding.
struct OverlayRecord {
  BOOLEAN visible;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels;  // The fourth byte is alpha.
  Rect rectangle;
};
static_assert(sizeof(OverlayRecord) == 32);

struct PointerEvent {
  uint32_t x;
  uint32_t y;
  uint32_t z;  // Always zero.
  BOOLEAN left;
  BOOLEAN right;
};
static_assert(sizeof(PointerEvent) == 16);

struct PointerEventRing {
  static constexpr size_t Capacity = 32;

  PointerEvent entries[Capacity];
  uint64_t writeIndex;
  uint64_t readIndex;
};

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

// The pointer driver's state lies behind the members. The display engine reads `started` and, under
// `lock`, reads the cursor position and writes the pixels and rectangle of `cursorOverlay`; those
// pixels are pool memory and become the driver's. The rest belongs to the pointer driver.
struct SetupPointerProtocol {
  static constexpr EFI_GUID Guid = "ec002edf-15e9-499e-adb1-3d7bb12947f5"_guid;

  EFI_EVENT pollEvent;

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

  PointerDeviceList* devices;
  LIST_ENTRY gopHooks;
  Lock lock;
  EFI_EVENT simplePointerArrival;
  EFI_EVENT absolutePointerArrival;
  EFI_EVENT textOutputArrival;
  BOOLEAN started;
  BOOLEAN eventPending;
  uint8_t reserved1[14];
  BOOLEAN legacyBiosPresent;
  BOOLEAN readyToBoot;
  EFI_STATUS(EFIAPI* savedStartImage)(EFI_HANDLE image, size_t* exitDataSize, char16_t** exitData);
  int64_t minX;
  int64_t minY;
  int64_t maxX;
  int64_t maxY;
  BOOLEAN leftButton;
  BOOLEAN rightButton;
  OverlayRecord cursorOverlay;
  BOOLEAN hideCursorOnAbsolute;
  BOOLEAN cursorSuppressed;
  int32_t cursorX;
  int32_t cursorY;
  void* keyboard;  // Null while it is closed.
  OverlayRecord keyboardOverlay;
  uint8_t reserved2[9];
  BOOLEAN keyboardFixed;
  uint32_t reserved3[2];
  uint32_t keyboardWidthPercent;
  uint32_t keyboardHeightPercent;
  uint16_t keyboardFontSize;
  PointerEventRing ring;
};
static_assert(offsetof(SetupPointerProtocol, lock) == 0x60);
static_assert(offsetof(SetupPointerProtocol, started) == 0x90);
static_assert(offsetof(SetupPointerProtocol, savedStartImage) == 0xA8);
static_assert(offsetof(SetupPointerProtocol, cursorOverlay) == 0xD8);
static_assert(offsetof(SetupPointerProtocol, cursorX) == 0xFC);
static_assert(offsetof(SetupPointerProtocol, keyboardFixed) == 0x139);
static_assert(offsetof(SetupPointerProtocol, keyboardWidthPercent) == 0x144);
static_assert(offsetof(SetupPointerProtocol, ring) == 0x150);
static_assert(sizeof(SetupPointerProtocol) == 0x360);

}  // namespace qyx
