// The HII database: package lists and their strings and images.
#pragma once

#include <array>
#include <initializer_list>
#include <utility>

#include "platform/runtime/bytes.h"
#include "platform/runtime/string.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx {

// Package lists

// Each of `packages` is one whole package, or several in a row.
Result<Bytes> MakeHiiPackageList(const EFI_GUID& guid, std::initializer_list<ByteSpan> packages);

// The database keeps a copy. `driver` may be null.
Result<EFI_HII_HANDLE> AddHiiPackages(const EFI_GUID& guid, EFI_HANDLE driver,
                                      std::initializer_list<ByteSpan> packages);

// Replaces the list's packages of the types that occur in `packages`.
EFI_STATUS UpdateHiiPackages(EFI_HII_HANDLE handle, std::initializer_list<ByteSpan> packages);

EFI_STATUS RemoveHiiPackages(EFI_HII_HANDLE handle);

// The lists that hold a package of the type, oldest first. Having none is not a failure.
Result<Vector<EFI_HII_HANDLE>> ListHiiHandles(uint8_t packageType = EFI_HII_PACKAGE_TYPE_ALL);

// The handle that the list was added with.
Result<EFI_HANDLE> GetHiiDriverHandle(EFI_HII_HANDLE handle);

// The whole list, from its header on.
Result<Bytes> ExportHiiPackages(EFI_HII_HANDLE handle);

struct HiiPackage {
  ByteSpan Body() const { return bytes.subspan(sizeof(EFI_HII_PACKAGE_HEADER)); }

  uint8_t type;
  ByteSpan bytes;  // With the header.
};

// The packages in front of the end package. They point into `packageList`.
// EFI_INVALID_PARAMETER when a length does not fit.
Result<Vector<HiiPackage>> SplitHiiPackages(ByteSpan packageList);

// Strings

// The entries of a list of languages such as "en-US;zh-CN". They point into it.
Result<Vector<AsciiView>> SplitLanguages(AsciiView languages);

// What the PlatformLang variable said when this was made; en-US without it. Reading a variable can
// take an SMI, so whoever fetches many strings in a row makes one for them all.
class PlatformLanguage {
 public:
  PlatformLanguage();

  AsciiView Tag() const { return ViewOf(tag_.data(), tag_.size()); }

  // RFC 4646 asks for room for 42 characters.
  using Buffer = std::array<char, 43>;

 private:
  Buffer tag_{};
};

// A string that was not translated comes in another dialect, in en-US or in the list's first
// language. EFI_NOT_FOUND when there is none.
Result<String> GetHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID id,
                            const PlatformLanguage& language = PlatformLanguage{});

// In exactly this language.
Result<String> GetHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID id, AsciiView language);

// In all the list's languages, or in one. Id 0 makes a new string. Gives the id. These make no
// copy of the text, which may be a secret.
Result<EFI_STRING_ID> SetHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char16_t* text);
Result<EFI_STRING_ID> SetHiiString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const char16_t* text,
                                   AsciiView language);

// Images

// An image that owns its pixels.
class HiiImage : public EFI_IMAGE_INPUT {
 public:
  HiiImage() : EFI_IMAGE_INPUT{} {}
  HiiImage(HiiImage&& other) noexcept : EFI_IMAGE_INPUT{other.Release()} {}
  HiiImage& operator=(HiiImage&& other) noexcept {
    HiiImage taken{std::move(other)};
    std::swap<EFI_IMAGE_INPUT>(*this, taken);
    return *this;
  }
  ~HiiImage() { FreePool(Bitmap); }

  // The caller frees the bitmap.
  [[nodiscard]] EFI_IMAGE_INPUT Release() {
    return std::exchange<EFI_IMAGE_INPUT>(*this, EFI_IMAGE_INPUT{});
  }
};

// The pixels have no alpha. With EFI_IMAGE_TRANSPARENT, those that are all zero are not to be
// drawn.
Result<HiiImage> GetHiiImage(EFI_HII_HANDLE handle, EFI_IMAGE_ID id);

// Configuration strings

// Two lower-case digits a byte, as configuration strings spell a storage's name and path and a
// value: the bytes are little-endian numbers of `width` bytes each (1 for bytes in the order that
// they lie in, 2 for the characters of a name, all of them for one number), and each number is
// spelt most significant first. `width` divides the size of `bytes`. The text grows at most
// once.
EFI_STATUS AppendConfigHex(String& text, ByteSpan bytes, size_t width);

// Four digits a character, the first character first, as configuration strings spell a storage's
// name and the text of a named value.
inline EFI_STATUS AppendConfigText(String& text, StringView characters) {
  return AppendConfigHex(text, BytesAt(characters.data(), sizeof(char16_t) * characters.size()),
                         sizeof(char16_t));
}

// "GUID=...&NAME=...&PATH=...", which names a storage. A driver handle without a device path, or a
// null one, gives an empty path.
Result<String> MakeConfigHeader(const EFI_GUID& guid, StringView name, EFI_HANDLE driver);

}  // namespace qyx
