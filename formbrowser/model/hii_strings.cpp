#include "formbrowser/model/hii_strings.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/secret_string.h"
#include "platform/runtime/hii.h"

namespace qyx::browser {
namespace {

StringIdCache* FindCache(EFI_HII_HANDLE handle) {
  auto& caches = Browser().stringIdCaches;
  auto* cache = std::ranges::find(caches, handle, &StringIdCache::handle);
  return cache != caches.end() ? cache : nullptr;
}

Result<StringIdCache*> FindOrAddCache(EFI_HII_HANDLE handle) {
  if (!FindCache(handle))
    TRY(Browser().stringIdCaches.Append({handle, ++Browser().stringIdCacheSerial, {}}));
  return FindCache(handle);
}

Result<EFI_STRING_ID> Store(EFI_HII_HANDLE handle, EFI_STRING_ID id, StringView text) {
  // Most temporary strings start empty, and need no terminated copy then.
  if (text.empty())
    return SetHiiString(handle, id, u"");
  const SecretString terminated = TRY(String::From(text));
  return SetHiiString(handle, id, terminated.CString());
}

}  // namespace

Result<String> GetToken(EFI_STRING_ID id, EFI_HII_HANDLE handle) {
  if (!handle)
    return EFI_NOT_FOUND;
  const auto& held = Browser().heldLanguage;
  auto text = GetHiiString(handle, id, held ? *held : PlatformLanguage{});
  if (text || text.Status() == EFI_OUT_OF_RESOURCES)
    return text;
  return String::From(u"!");
}

TempString& TempString::operator=(TempString&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    cacheSerial_ = other.cacheSerial_;
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

EFI_STATUS TempString::SetText(StringView text) const {
  return id_ != 0 ? Store(handle_, id_, text).Status() : EFI_NOT_FOUND;
}

void TempString::Release() {
  const EFI_STRING_ID id = std::exchange(id_, 0);
  if (id == 0)
    return;
  const StringIdCache* cache = FindCache(handle_);
  if (!cache || cache->serial != cacheSerial_)
    return;
  // An id that cannot be emptied or listed is merely not used again.
  if (SetHiiString(handle_, id, u""))
    (void)FindCache(handle_)->freeIds.Append(id);
}

Result<TempString> NewTempString(StringView text, EFI_HII_HANDLE handle) {
  StringIdCache& cache = *TRY(FindOrAddCache(handle));
  TempString string;
  string.handle_ = handle;
  string.cacheSerial_ = cache.serial;
  string.id_ = TRY(Store(handle, cache.freeIds.empty() ? 0 : cache.freeIds.TakeLast(), text));
  return string;
}

void DropStringIdCache(EFI_HII_HANDLE handle) {
  Browser().stringIdCaches.RemoveIf(
      [handle](const StringIdCache& cache) { return cache.handle == handle; });
}

}  // namespace qyx::browser
