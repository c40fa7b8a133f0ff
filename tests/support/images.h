// The image services. No code is loaded: a test says what loading and starting do.
#pragma once

#include <deque>
#include <functional>

#include "platform/uefi/loaded_image.h"
#include "tests/support/blob.h"

namespace qyx::test {

class FakeImages {
 public:
  struct Record {
    EFI_HANDLE handle = nullptr;  // Null if loading failed.
    Blob path;                    // With its end node; empty if there was none.
    Blob source;
    bool bootPolicy = false;
    bool started = false;
    bool unloaded = false;
    EFI_LOADED_IMAGE_PROTOCOL protocol{};
  };

  // Without `onLoad`, an image in a buffer loads and one that has only a path is not found.
  std::function<EFI_STATUS(Record& image)> onLoad;
  std::function<EFI_STATUS(Record& image)> onStart;
  // Every call of LoadImage.
  std::deque<Record> loads;
  // The timeout of every call of SetWatchdogTimer.
  std::vector<size_t> watchdogSettings;

  // A handle with a loaded-image protocol, as if the dispatcher had loaded it.
  EFI_HANDLE NewImage();

  // The services themselves.
  EFI_STATUS LoadImage(BOOLEAN bootPolicy, EFI_HANDLE parent, const EFI_DEVICE_PATH_PROTOCOL* path,
                       const void* source, size_t size, EFI_HANDLE* handle);
  EFI_STATUS StartImage(EFI_HANDLE handle, size_t* exitDataSize, char16_t** exitData);
  EFI_STATUS UnloadImage(EFI_HANDLE handle);
  EFI_STATUS ExitBootServices(EFI_HANDLE handle, size_t mapKey);
  EFI_STATUS SetWatchdogTimer(size_t timeout, uint64_t code, size_t size, const char16_t* data);

 private:
  Record* Find(EFI_HANDLE handle);

  std::deque<Record> dispatched_;
};

}  // namespace qyx::test
