// What the firmware shows while it boots: logos, their places, and texts.
#pragma once

#include "include/image_decoders.h"
#include "include/pcd_tokens.h"
#include "include/variables.h"
#include "platform/uefi/hii.h"

namespace qyx {

// What a logo is for. Only the numbers of the first two are known.
enum class LogoType : uint32_t { Type0 = 0, Type1 = 1, Main = 2, Type3 = 3 };

enum class LogoAttribute : uint32_t {
  Center = 8,
  CustomPosition = 9,  // The boot manager asks GetPosition, or else takes the logo's X and Y.
};

struct LogoEntry {
  EFI_GUID file;  // Its raw section is the image.
  ImageFormat format;
  LogoAttribute attribute;
  uint64_t x;
  uint64_t y;
  BOOLEAN(EFIAPI* condition)();  // Null for a logo that is always offered.
  LogoType type;
} PACKED;
static_assert(sizeof(LogoEntry) == 52);

struct LogoPosition {
  uint32_t width;  // Of the screen.
  uint32_t height;
  LogoType type;
  uint32_t x;
  uint32_t y;
};
static_assert(sizeof(LogoPosition) == 20);

struct PostStringEntry {
  uint64_t x;
  uint64_t y;
  uint32_t foreground;  // 0xRRGGBB
  uint32_t background;
  EFI_STRING_ID id;
  // Makes a pool string. Null for the plain string of the id.
  BOOLEAN(EFIAPI* builder)(const PostStringEntry* row, char16_t** string);
} PACKED;
static_assert(sizeof(PostStringEntry) == 34);

struct BadgingProtocol {
  static constexpr EFI_GUID Guid = "4b11ff5b-590c-4bfe-96a5-04bc5cca5c11"_guid;

  // The next logo of the type at or after `instance`, which moves past it. The caller frees the
  // image.
  EFI_STATUS(EFIAPI* GetImage)(BadgingProtocol* self, uint32_t* instance, const LogoType* type,
                               ImageFormat* format, uint8_t** image, size_t* size,
                               LogoAttribute* attribute, size_t* x, size_t* y);
  // Where a logo goes on a screen of that size. Type 0 only asks whether the size is known.
  BOOLEAN(EFIAPI* GetPosition)(BadgingProtocol* self, LogoType type, uint32_t width,
                               uint32_t height, uint64_t* x, uint64_t* y);
  // `selection` counts from 1 and tells which key was pressed. The caller frees the string.
  BOOLEAN(EFIAPI* GetString)(BadgingProtocol* self, size_t index, BOOLEAN afterSelection,
                             uint8_t selection, char16_t** string, size_t* x, size_t* y,
                             uint32_t* foreground, uint32_t* background);
  // EFI_UNSUPPORTED when there are none.
  EFI_STATUS(EFIAPI* GetStringCount)(BadgingProtocol* self, size_t* count);

  const LogoEntry* logos;
  uint64_t logoCount;
  const LogoPosition* positions;
  uint64_t positionCount;
  const PostStringEntry* firstScreenStrings;
  const PostStringEntry* afterSelectionStrings;  // `stringCount` rows for each selection.
  uint64_t stringCount;
};
static_assert(sizeof(BadgingProtocol) == 0x58);

// Lets a file on the EFI system partition replace the logo.
inline constexpr Pcd<bool> CustomLogoPcd{KernelPcdTokenSpace, 0x30000004};
// While the first is true, the second names the logo's file, whatever the panel is.
inline constexpr Pcd<bool> LogoOverridePcd{KernelPcdTokenSpace, 0x31000001};
inline constexpr Pcd<ByteSpan> LogoOverrideFilePcd{KernelPcdTokenSpace, 0x31000002};
inline constexpr Pcd<bool> LogoOverrideOptionPcd{KernelPcdTokenSpace, 0x31000003};

// What the operating system's tool writes to set a custom logo.
inline constexpr EFI_GUID CustomLogoGuid = "871455d0-5576-4fb8-9865-af0824463b9e"_guid;

// An `ImageFormat`, and then the terminated name of a file in `CustomLogoFolder`.
inline constexpr VariableId CustomLogoNameVariable{u"VKPDESPFN", CustomLogoGuid};
inline constexpr char16_t CustomLogoFolder[] = u"EFI\\orlend\\logo\\";

inline constexpr VariableId CustomLogoStateVariable{u"VKPDESP", CustomLogoGuid};
struct CustomLogoState {
  uint8_t status;  // The firmware makes it 0 when the file fails its check.
  uint8_t reserved[9];
};
static_assert(sizeof(CustomLogoState) == 10);

inline constexpr VariableId CustomLogoCheckVariable{u"VKPDVC",
                                                    "871455d1-5576-4fb8-9865-af0824463c9f"_guid};
struct CustomLogoCheck {
  static constexpr size_t CheckedSize = 512;

  uint32_t reserved;
  uint32_t crc32;  // Of the file's first `CheckedSize` bytes.
  uint8_t unused[32];
};
static_assert(sizeof(CustomLogoCheck) == 40);

// One byte: 1 while the machine changes over from legacy to UEFI boot.
inline constexpr VariableId IsLegacyToEfiVariable{u"IsLegacyToEfi", VendorVariableGuid};

}  // namespace qyx
