// Copies the strings and images of imported statements into the package of their new form set.
#pragma once

#include "formbrowser/imports/import.h"

namespace qyx::browser {

// For one import run. The n-th copy of a run gets the id of the n-th copy of the run before.
class ResourceCopier {
 public:
  explicit ResourceCopier(IdRemapRecord& remap) : remap_(remap) {}

  // Both give 0 for id 0, and for what cannot be copied.
  EFI_STRING_ID CopyStringRemapped(EFI_HII_HANDLE source, EFI_STRING_ID id);
  EFI_IMAGE_ID CopyImageRemapped(EFI_HII_HANDLE source, EFI_IMAGE_ID id);

 private:
  IdRemapRecord& remap_;
  size_t stringCount_ = 0;
  size_t imageCount_ = 0;
};

}  // namespace qyx::browser
