// The variables inside a store, and the walk over them that never leaves its bytes.
#pragma once

#include <iterator>
#include <optional>

#include "include/variable_store.h"
#include "include/variables.h"
#include "platform/runtime/bytes.h"

namespace qyx {

enum class StoreForm : uint8_t { Guid = 0, Vss = 1 };

// A build setting: the form of this platform's store headers.
inline constexpr StoreForm BuildStoreForm = StoreForm::Vss;

constexpr size_t VarStoreHeaderSize(StoreForm form = BuildStoreForm) {
  return form == StoreForm::Vss ? sizeof(VssStoreHeader) : sizeof(GuidStoreHeader);
}

// A variable's name and GUID. The name is bytes, because in a store it may lie at an odd address.
struct VariableKey {
  VariableKey(const VariableId& variable)
      : name(ContentOf(ViewOf(variable.name))), guid(variable.vendor) {}
  VariableKey(ByteSpan name, const EFI_GUID& guid) : name(name), guid(guid) {}

  bool operator==(const VariableKey& other) const {
    return guid == other.guid && Equal(name, other.name);
  }

  ByteSpan name;  // UCS-2, without the terminator.
  EFI_GUID guid;
};

bool IsPkVariable(const VariableKey& key);
bool IsKekVariable(const VariableKey& key);
bool IsDbVariable(const VariableKey& key);
bool IsDbxVariable(const VariableKey& key);
bool IsDbtVariable(const VariableKey& key);
bool IsDbrVariable(const VariableKey& key);
bool IsImageSecurityDbVariable(const VariableKey& key);
bool IsSecureBootKeyVariable(const VariableKey& key);

// The header tests. `from` runs from a variable header to the end of its store, and a variable that
// does not fit in it is not valid. The spans are empty for a header that is not valid.
bool VarHeaderIsValid(ByteSpan from, StoreForm form = BuildStoreForm);
ByteSpan VarHeaderNext(ByteSpan from, StoreForm form = BuildStoreForm);
ByteSpan VarHeaderData(ByteSpan from, StoreForm form = BuildStoreForm);
// 0 for a header that was only partly written.
uint32_t VarHeaderDataSize(const VariableHeader& header);

struct VariableRecord {
  VariableHeader header;
  VariableKey key;
  ByteSpan data;
  ByteSpan whole;  // Header, name and data.
  size_t offset;   // Of the header, in the image or store that is walked.

  bool IsAdded() const { return header.state == VariableState::Added; }
  bool IsInDeletion() const { return header.state == VariableState::InDeletion; }
};

// The variables in any state from `firstOffset` up to the first header that is not valid.
class VariableRecords {
 public:
  class Iterator {
   public:
    Iterator(ByteSpan bytes, size_t offset, StoreForm form);

    const VariableRecord& operator*() const { return *current_; }
    Iterator& operator++();
    bool operator==(std::default_sentinel_t) const { return !current_; }

   private:
    ByteSpan bytes_;
    StoreForm form_;
    std::optional<VariableRecord> current_;
  };

  VariableRecords(ByteSpan bytes, size_t firstOffset, StoreForm form)
      : bytes_(bytes), firstOffset_(firstOffset), form_(form) {}

  Iterator begin() const { return {bytes_, firstOffset_, form_}; }
  std::default_sentinel_t end() const { return {}; }

  std::optional<VariableRecord> FindAdded(const VariableKey& key) const;
  // Where the next variable would go.
  size_t EndOffset() const;

 private:
  ByteSpan bytes_;
  size_t firstOffset_;
  StoreForm form_;
};

}  // namespace qyx
