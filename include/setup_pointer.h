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

// The members, and the part of the driver's state that the display engine shares: it reads
// `started` and, under `lock`, reads the cursor position and writes the pixels and rectangle of
// `cursorOverlay`; those pixels are pool memory and become the driver's. The driver keeps the rest
// of its state to itself, and the reserved bytes keep these fields where a separately built engine
// looks for them.
struct SetupPointerProtocol {
  static constexpr EFI_GUID Guid = "ec002edf-15e9-499e-adb1-3d7bb12947f5"_guid;

  void* reserved0;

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

  uint8_t reserved1[0x18];
  Lock lock;
  uint8_t reserved2[0x18];
  BOOLEAN started;
  uint8_t reserved3[0x47];
  OverlayRecord cursorOverlay;
  uint8_t reserved4[4];
  int32_t cursorX;  // Both are -1 while there is no display.
  int32_t cursorY;
  uint8_t reserved5[0x25C];
};
static_assert(offsetof(SetupPointerProtocol, PointerStart) == 0x08);
static_assert(offsetof(SetupPointerProtocol, GetKeyboardAttributes) == 0x40);
static_assert(offsetof(SetupPointerProtocol, lock) == 0x60);
static_assert(offsetof(SetupPointerProtocol, started) == 0x90);
static_assert(offsetof(SetupPointerProtocol, cursorOverlay) == 0xD8);
static_assert(offsetof(SetupPointerProtocol, cursorX) == 0xFC);
static_assert(offsetof(SetupPointerProtocol, cursorY) == 0x100);
static_assert(sizeof(SetupPointerProtocol) == 0x360);

}  // namespace qyx
