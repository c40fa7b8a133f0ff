// Reads the properties of a hot key's styles by their type. A property of another type counts as
// absent.
#pragma once

#include <optional>

#include "formbrowser/model/received_value.h"
#include "library/layout_readers/lookup.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::browser {

// `text` is the value text of the property, if the value is that of one. `resources` owns the
// strings of the layout package.
Result<ReceivedValue> LayoutValueToHiiValue(const LayoutTypedValue& value, const char* text,
                                            EFI_HII_HANDLE resources);

class LayoutPropertyReader {
 public:
  LayoutPropertyReader(const LIST_ENTRY& styles, EFI_HII_HANDLE resources)
      : styles_(styles), resources_(resources) {}

  std::optional<layout::FoundProperty> Find(AsciiView name) const;

  // A boolean, a number or keyword bits.
  std::optional<uint64_t> ReadNumber(AsciiView name) const;
  std::optional<EFI_GUID> ReadGuid(AsciiView name) const;
  Result<String> ReadText(AsciiView name) const;
  Result<ReceivedValue> ReadHiiValue(AsciiView name) const;
  // As from LoadPoolImage.
  EFI_IMAGE_INPUT* ReadImage(AsciiView name) const;

 private:
  const LIST_ENTRY& styles_;
  EFI_HII_HANDLE resources_;
};

}  // namespace qyx::browser
