// Looking into the package lists of the HII database, and copying between them.
#pragma once

#include "formbrowser/model/ifr_reader.h"
#include "platform/runtime/hii.h"

namespace qyx::browser {

bool HiiHandleExists(EFI_HII_HANDLE handle);

// Under the browser's export lock.
Result<Bytes> ExportHiiPackageList(EFI_HII_HANDLE handle);

// A form set inside an exported package list, which has to outlive it.
struct PackagedFormSet {
  bool HasClass(const EFI_GUID& classGuid) const;
  std::optional<EFI_FORM_ID> FirstFormId() const;

  EFI_GUID guid{};
  EFI_STRING_ID title = 0;
  EFI_STRING_ID help = 0;
  std::span<const EFI_GUID> classGuids;
  ByteSpan ifr;  // from its FORM_SET opcode to the end of its package
};

// `ifr` starts at the opcode.
Result<PackagedFormSet> ReadFormSetOpcode(const IfrOpcode& opcode, ByteSpan ifr);

// Gives the form sets of all forms packages of a package list, in order.
class FormSetFinder {
 public:
  explicit FormSetFinder(ByteSpan packageList);
  std::optional<PackagedFormSet> Next();

 private:
  Vector<HiiPackage> packages_;  // none when the list is malformed
  size_t nextPackage_ = 0;
  IfrReader opcodes_{ByteSpan{}};
};

bool HiiHandleHasFormSet(EFI_HII_HANDLE handle, const EFI_GUID& formSetGuid);
// The first handle that has a form set with this GUID anywhere in its forms, or null.
EFI_HII_HANDLE FormSetGuidToHiiHandle(const EFI_GUID& formSetGuid);
// The first handle with a forms package whose first form set has this GUID, or null.
EFI_HII_HANDLE FindFormSetPackageHandle(const EFI_GUID& formSetGuid);

Result<String> HiiHandleDevicePathText(EFI_HII_HANDLE handle);

// Copies a string in every language of the platform. A `targetId` of 0 is replaced by a new id.
EFI_STATUS CopyHiiString(EFI_HII_HANDLE source, EFI_STRING_ID sourceId, EFI_HII_HANDLE target,
                         EFI_STRING_ID& targetId);
EFI_STATUS CopyHiiImage(EFI_HII_HANDLE source, EFI_IMAGE_ID sourceId, EFI_HII_HANDLE target,
                        EFI_IMAGE_ID& targetId);

// A pool record with pool pixels, as the display records hold them; null when there is no such
// image.
EFI_IMAGE_INPUT* LoadPoolImage(EFI_HII_HANDLE handle, EFI_IMAGE_ID id);
// Frees the pixels and the record, and clears the pointer.
void FreePoolImage(EFI_IMAGE_INPUT*& image);

}  // namespace qyx::browser
