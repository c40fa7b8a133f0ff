// The texts of the browser's own string package.
#pragma once

#include <initializer_list>

#include "formbrowser/browser_string_package.h"
#include "platform/runtime/string.h"

namespace qyx::browser {

namespace Text = string_id;

// Adds the package to the HII database.
Result<EFI_HII_HANDLE> AddBrowserStrings();

// In the language of the platform.
Result<String> GetBrowserText(EFI_STRING_ID text);

using Texts = std::span<const char16_t* const>;

// Owns the texts behind an array of pointers, as a dialog request has them.
class TextList {
 public:
  static Result<TextList> Of(std::initializer_list<EFI_STRING_ID> browserTexts);

  EFI_STATUS Append(String text);
  EFI_STATUS Append(EFI_STRING_ID browserText);

  size_t size() const { return pointers_.size(); }
  operator Texts() const { return pointers_; }

 private:
  Vector<String> strings_;
  Vector<const char16_t*> pointers_;
};

}  // namespace qyx::browser
