// The hot keys that the layout package gives a form set, a form or a statement.
#pragma once

#include "formbrowser/imports/layout_queries.h"
#include "include/hot_key.h"

namespace qyx::browser {

// Frees what the entry owns.
void ReleaseHotKey(HotKeyEntry& entry);

// Entries in the order of their ids, and what they own.
class HotKeyList {
 public:
  HotKeyList() = default;
  HotKeyList(HotKeyList&&) = default;
  HotKeyList& operator=(HotKeyList&& other) noexcept;
  ~HotKeyList();

  std::span<const HotKeyEntry> Entries() const { return entries_; }

  // A new entry is visible, and otherwise empty.
  Result<HotKeyEntry*> FindOrAdd(uint16_t id);
  void RemoveThoseWithoutKey();

  // As a pool array with a zeroed entry at its end; null if there are none.
  [[nodiscard]] HotKeyEntry* Release();

 private:
  Vector<HotKeyEntry> entries_;  // Has room for one more.
};

// A form overrides the hot keys of its form set field by field, and a statement those of its form.
HotKeyList GetHotKeyEntries(const EFI_GUID& formSetGuid, EFI_FORM_ID formId,
                            std::optional<StatementKey> statement = std::nullopt);

bool AreSameHotKeys(std::span<const HotKeyEntry> left, std::span<const HotKeyEntry> right);

}  // namespace qyx::browser
