#include "platform/runtime/file.h"

#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

// `fetch` fills a buffer with one EFI_FILE_INFO, or says how large the buffer must be.
Result<FileInfo> FetchInfo(auto fetch) {
  size_t size = 0;
  const EFI_STATUS probe = fetch(size, nullptr);
  if (probe != EFI_BUFFER_TOO_SMALL)
    return Failed(probe) ? probe : EFI_NOT_FOUND;
  Bytes record = TRY(Bytes::WithSize(size));
  TRY(fetch(size, record.data()));
  record.Truncate(size);

  ByteReader reader{record};
  const auto info = TRY(reader.Read<EFI_FILE_INFO>());
  return FileInfo{TRY(reader.ReadString()), info.FileSize, info.Attribute};
}

}  // namespace

Result<File> File::OpenVolume(EFI_HANDLE fileSystem) {
  auto* volume = TRY(HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(fileSystem));
  EFI_FILE_PROTOCOL* root = nullptr;
  TRY(volume->OpenVolume(volume, &root));
  if (root == nullptr)
    return EFI_NOT_FOUND;
  return File{root};
}

Result<File> File::Open(const char16_t* path, uint64_t mode, uint64_t attributes) const {
  EFI_FILE_PROTOCOL* opened = nullptr;
  TRY(file_->Open(file_.get(), &opened, path, mode, attributes));
  return File{opened};
}

Result<FileInfo> File::Info() const {
  return FetchInfo([this](size_t& size, void* buffer) {
    return file_->GetInfo(file_.get(), &EFI_FILE_INFO_ID, &size, buffer);
  });
}

Result<FileInfo> File::NextEntry() {
  return FetchInfo(
      [this](size_t& size, void* buffer) { return file_->Read(file_.get(), &size, buffer); });
}

EFI_STATUS File::Read(MutableByteSpan buffer) {
  size_t size = buffer.size();
  TRY(file_->Read(file_.get(), &size, buffer.data()));
  return size == buffer.size() ? EFI_SUCCESS : EFI_END_OF_FILE;
}

Result<Bytes> File::ReadAll() {
  Bytes content = TRY(Bytes::WithSize(TRY(Info()).size));
  TRY(Read(content));
  return content;
}

EFI_STATUS File::Write(ByteSpan bytes) {
  size_t size = bytes.size();
  TRY(file_->Write(file_.get(), &size, bytes.data()));
  return size == bytes.size() ? EFI_SUCCESS : EFI_VOLUME_FULL;
}

EFI_STATUS File::Delete() && {
  EFI_FILE_PROTOCOL* file = file_.release();
  return file->Delete(file);
}

}  // namespace qyx
