// Finds secrets that are left behind in the pool.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/runtime/guard.h"
#include "platform/runtime/image.h"
#include "tests/support/test_bed.h"
#include "tests/support/violation.h"

namespace qyx::test {

// Reports a violation for each block that is allocated during its life, and freed with one of the
// texts still in it.
class SecretWatch {
 public:
  explicit SecretWatch(std::vector<std::u16string> secrets) : secrets_(std::move(secrets)) {
    current_ = this;
  }
  SecretWatch(const SecretWatch&) = delete;

 private:
  static EFI_STATUS EFIAPI Allocate(EFI_MEMORY_TYPE type, size_t size, void** block) {
    TRY(Bed().memory.AllocatePool(type, size, block));
    current_->sizes_[*block] = size;
    return EFI_SUCCESS;
  }

  static EFI_STATUS EFIAPI Free(void* block) {
    const size_t size = current_->sizes_[block];
    current_->sizes_.erase(block);
    const std::u16string_view text{static_cast<char16_t*>(block), size / sizeof(char16_t)};
    for (const std::u16string& secret : current_->secrets_) {
      if (text.contains(secret))
        ReportViolation("a block of %zu bytes is freed with a secret in it", size);
    }
    return Bed().memory.FreePool(block);
  }

  static inline SecretWatch* current_ = nullptr;

  std::vector<std::u16string> secrets_;
  std::map<void*, size_t> sizes_;
  ScopedValue<decltype(&Allocate)> allocate_{BootServices().AllocatePool, Allocate};
  ScopedValue<decltype(&Free)> free_{BootServices().FreePool, Free};
};

}  // namespace qyx::test
