#include "tests/support/fake_firmware_volume.h"

#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

constexpr size_t SectionAlignment = 4;

// Into new pool memory, or as much as fits into the caller's buffer.
EFI_STATUS Deliver(const Blob& data, void** buffer, size_t* size) {
  if (!*buffer) {
    *size = data.size();
    *buffer = Bed().memory.CopyToPool(data.data(), data.size());
    return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
  const size_t room = std::exchange(*size, data.size());
  std::copy_n(data.begin(), std::min(room, data.size()), static_cast<uint8_t*>(*buffer));
  return room < data.size() ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

}  // namespace

FakeFirmwareVolume::FakeFirmwareVolume(EFI_HANDLE onHandle)
    : EFI_FIRMWARE_VOLUME2_PROTOCOL{.ReadFile = Thunk<&FakeFirmwareVolume::DoReadFile>,
                                    .ReadSection = Thunk<&FakeFirmwareVolume::DoReadSection>,
                                    .GetNextFile = Thunk<&FakeFirmwareVolume::DoGetNextFile>,
                                    .KeySize = sizeof(size_t)} {
  handle = Bed().protocols.Install<EFI_FIRMWARE_VOLUME2_PROTOCOL>(*this, onHandle);
}

FakeFirmwareVolume::File* FakeFirmwareVolume::Find(const EFI_GUID& name) {
  const auto found = std::ranges::find(files_, name, &File::name);
  return found != files_.end() ? &*found : nullptr;
}

void FakeFirmwareVolume::AddSection(const EFI_GUID& name, EFI_SECTION_TYPE type, Blob data,
                                    EFI_FV_FILETYPE fileType) {
  File* file = Find(name);
  if (!file)
    file = &files_.emplace_back(name, fileType);
  const auto header = static_cast<uint32_t>((sizeof(EFI_COMMON_SECTION_HEADER) + data.size()) |
                                            uint32_t{type} << 24);
  file->content.resize(AlignUp(file->content.size(), SectionAlignment));
  file->content = Join(file->content, header, data);
  file->sections.push_back({type, std::move(data)});
}

void FakeFirmwareVolume::AddRawFile(const EFI_GUID& name, Blob data) {
  files_.push_back({name, EFI_FV_FILETYPE_RAW, std::move(data)});
}

EFI_STATUS FakeFirmwareVolume::DoReadFile(const EFI_GUID* name, void** buffer, size_t* size,
                                          EFI_FV_FILETYPE* type, uint32_t* attributes,
                                          uint32_t* authentication) {
  TRY(EnterProtocol("ReadFile"));
  const File* file = Find(*name);
  if (!file)
    return EFI_NOT_FOUND;
  *type = file->type;
  *attributes = *authentication = 0;
  if (buffer)
    return Deliver(file->content, buffer, size);
  *size = file->content.size();
  return EFI_SUCCESS;
}

EFI_STATUS FakeFirmwareVolume::DoReadSection(const EFI_GUID* name, EFI_SECTION_TYPE type,
                                             size_t instance, void** buffer, size_t* size,
                                             uint32_t* authentication) {
  TRY(EnterProtocol("ReadSection"));
  const File* file = Find(*name);
  if (!file)
    return EFI_NOT_FOUND;
  *authentication = 0;
  if (type == EFI_SECTION_ALL)
    return Deliver(file->content, buffer, size);
  for (const Section& section : file->sections) {
    if (section.type == type && instance-- == 0)
      return Deliver(section.data, buffer, size);
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS FakeFirmwareVolume::DoGetNextFile(void* key, EFI_FV_FILETYPE* type, EFI_GUID* name,
                                             uint32_t* attributes, size_t* size) {
  TRY(EnterProtocol("GetNextFile"));
  for (size_t& next = *static_cast<size_t*>(key); next < files_.size();) {
    const File& file = files_[next++];
    if (*type != EFI_FV_FILETYPE_ALL && *type != file.type)
      continue;
    *type = file.type;
    *name = file.name;
    *attributes = 0;
    *size = file.content.size();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx::test
