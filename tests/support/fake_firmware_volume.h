// A firmware volume whose files a test puts together from sections.
#pragma once

#include "platform/runtime/guard.h"
#include "platform/uefi/firmware_volume.h"
#include "tests/support/blob.h"

namespace qyx::test {

// It installs itself on `onHandle`, or on a new one. Only the members that read are there.
class FakeFirmwareVolume : public EFI_FIRMWARE_VOLUME2_PROTOCOL, Pinned {
 public:
  explicit FakeFirmwareVolume(EFI_HANDLE onHandle = nullptr);

  // Makes the file, of type `fileType`, if it is new.
  void AddSection(const EFI_GUID& name, EFI_SECTION_TYPE type, Blob data,
                  EFI_FV_FILETYPE fileType = EFI_FV_FILETYPE_FREEFORM);
  void AddRawFile(const EFI_GUID& name, Blob data);

  EFI_HANDLE handle;

 private:
  struct Section {
    EFI_SECTION_TYPE type;
    Blob data;
  };
  struct File {
    EFI_GUID name;
    EFI_FV_FILETYPE type;
    Blob content;
    std::vector<Section> sections;
  };

  File* Find(const EFI_GUID& name);
  EFI_STATUS DoReadFile(const EFI_GUID* name, void** buffer, size_t* size, EFI_FV_FILETYPE* type,
                        uint32_t* attributes, uint32_t* authentication);
  EFI_STATUS DoReadSection(const EFI_GUID* name, EFI_SECTION_TYPE type, size_t instance,
                           void** buffer, size_t* size, uint32_t* authentication);
  EFI_STATUS DoGetNextFile(void* key, EFI_FV_FILETYPE* type, EFI_GUID* name, uint32_t* attributes,
                           size_t* size);

  std::vector<File> files_;
};

}  // namespace qyx::test
