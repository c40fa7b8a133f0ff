#include "formbrowser/imports/resource_copier.h"

#include "formbrowser/model/hii_packages.h"
#include "platform/runtime/hii.h"

namespace qyx::browser {
namespace {

// `copy` takes the id to write over, or 0, and leaves the id that it has written.
uint16_t CopyToNextId(Vector<uint16_t>& ids, size_t& count, auto copy) {
  if (count == ids.size() && Failed(ids.Append(0)))
    return 0;
  uint16_t& id = ids[count++];
  return Succeeded(copy(id)) ? id : 0;
}

}  // namespace

EFI_STRING_ID ResourceCopier::CopyStringRemapped(EFI_HII_HANDLE source, EFI_STRING_ID id) {
  // A missing string would leave the text that its id had in the run before.
  if (id == 0 || Failed(GetHiiString(source, id)))
    return 0;
  return CopyToNextId(remap_.stringIds, stringCount_, [&](EFI_STRING_ID& targetId) {
    return CopyHiiString(source, id, remap_.hiiHandle, targetId);
  });
}

EFI_IMAGE_ID ResourceCopier::CopyImageRemapped(EFI_HII_HANDLE source, EFI_IMAGE_ID id) {
  if (id == 0)
    return 0;
  return CopyToNextId(remap_.imageIds, imageCount_, [&](EFI_IMAGE_ID& targetId) {
    return CopyHiiImage(source, id, remap_.hiiHandle, targetId);
  });
}

}  // namespace qyx::browser
