// The strings of a form set's HII package, and the temporary ones that the browser adds to it.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/hii.h"

namespace qyx::browser {

// The text of a string, or "!" when the package lacks it. Fails only without a handle or memory.
Result<String> GetToken(EFI_STRING_ID id, EFI_HII_HANDLE handle);

// HII cannot delete a string, so the ids of temporary strings are used again.
struct StringIdCache {
  EFI_HII_HANDLE handle = nullptr;
  uint64_t serial = 0;  // tells the cache from that of an earlier package with the same handle
  Vector<EFI_STRING_ID> freeIds;
};

// Owns a temporary string: when it goes, the text is emptied and the id is free again.
class TempString {
 public:
  TempString() = default;
  TempString(TempString&& other) noexcept { *this = std::move(other); }
  TempString& operator=(TempString&& other) noexcept;
  ~TempString() { Release(); }

  EFI_STRING_ID Id() const { return id_; }  // 0 when it owns none
  EFI_STATUS SetText(StringView text) const;
  void Release();

 private:
  friend Result<TempString> NewTempString(StringView text, EFI_HII_HANDLE handle);

  EFI_HII_HANDLE handle_ = nullptr;
  uint64_t cacheSerial_ = 0;
  EFI_STRING_ID id_ = 0;
};

Result<TempString> NewTempString(StringView text, EFI_HII_HANDLE handle);

// For when the handle's string package is removed, which takes the temporary strings with it.
void DropStringIdCache(EFI_HII_HANDLE handle);

}  // namespace qyx::browser
