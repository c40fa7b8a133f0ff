// An open file or directory, which is closed with its owner.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/file_system.h"

namespace qyx {

struct FileInfo {
  String name;
  uint64_t size = 0;
  uint64_t attributes = 0;

  bool IsDirectory() const { return (attributes & EFI_FILE_DIRECTORY) != 0; }
};

class File {
 public:
  static constexpr uint64_t ReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
  static constexpr uint64_t Create = ReadWrite | EFI_FILE_MODE_CREATE;

  // The root directory of the file system on the handle.
  static Result<File> OpenVolume(EFI_HANDLE fileSystem);

  Result<File> Open(const char16_t* path, uint64_t mode = EFI_FILE_MODE_READ,
                    uint64_t attributes = 0) const;
  Result<FileInfo> Info() const;

  // Of a directory. EFI_NOT_FOUND after the last entry.
  Result<FileInfo> NextEntry();

  // EFI_END_OF_FILE unless the buffer is filled.
  EFI_STATUS Read(MutableByteSpan buffer);
  // Of a file that has just been opened.
  Result<Bytes> ReadAll();
  // EFI_VOLUME_FULL unless all of it is written.
  EFI_STATUS Write(ByteSpan bytes);

  // Also closes the file.
  EFI_STATUS Delete() &&;

 private:
  struct Closer {
    void operator()(EFI_FILE_PROTOCOL* file) const { (void)file->Close(file); }
  };

  explicit File(EFI_FILE_PROTOCOL* file) : file_(file) {}

  std::unique_ptr<EFI_FILE_PROTOCOL, Closer> file_;
};

}  // namespace qyx
