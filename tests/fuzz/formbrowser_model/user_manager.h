// A user manager whose current user has a name and an access policy, answering as UEFI 2.8's user
// identification protocol does: information is enumerated by handle, and read into a buffer that
// a too small size is told the size of.
#pragma once

#include "platform/runtime/guard.h"
#include "platform/runtime/thunk.h"
#include "platform/uefi/user_manager.h"
#include "tests/support/blob.h"

namespace qyx::test {

class StandInUserManager : public EFI_USER_MANAGER_PROTOCOL, Pinned {
 public:
  static constexpr uint8_t NameRecord = 0x01;

  // The entries of the access policy, as the record carries them after its header.
  explicit StandInUserManager(ByteSpan accessControl) : EFI_USER_MANAGER_PROTOCOL{} {
    Current = Thunk<&StandInUserManager::Who>;
    GetNextInfo = Thunk<&StandInUserManager::Next>;
    GetInfo = Thunk<&StandInUserManager::Info>;
    records_[0] = Record(NameRecord, BlobOf(std::u16string_view{u"Operator", 9}));
    records_[1] = Record(EFI_USER_INFO_ACCESS_POLICY_RECORD, BlobOf(accessControl));
  }

 private:
  static Blob Record(uint8_t type, const Blob& data) {
    const EFI_USER_INFO header{.InfoType = type,
                               .InfoSize = static_cast<uint32_t>(sizeof header + data.size())};
    return Join(header, data);
  }

  EFI_USER_PROFILE_HANDLE User() { return reinterpret_cast<EFI_USER_PROFILE_HANDLE>(this); }
  EFI_USER_INFO_HANDLE HandleOf(size_t record) {
    return reinterpret_cast<EFI_USER_INFO_HANDLE>(&records_[record]);
  }
  // Null for a handle that is none of this user's.
  const Blob* RecordOf(EFI_USER_PROFILE_HANDLE user, EFI_USER_INFO_HANDLE info) {
    for (size_t record = 0; user == User() && record < std::size(records_); ++record) {
      if (info == HandleOf(record))
        return &records_[record];
    }
    return nullptr;
  }

  EFI_STATUS Who(EFI_USER_PROFILE_HANDLE* user) {
    if (user == nullptr)
      return EFI_INVALID_PARAMETER;
    *user = User();
    return EFI_SUCCESS;
  }

  // From null, the first; after the last, none.
  EFI_STATUS Next(EFI_USER_PROFILE_HANDLE user, EFI_USER_INFO_HANDLE* info) {
    if (info == nullptr)
      return EFI_INVALID_PARAMETER;
    if (user != User())
      return EFI_NOT_FOUND;
    size_t next = 0;
    if (*info != nullptr) {
      while (next < std::size(records_) && HandleOf(next) != *info)
        ++next;
      if (next == std::size(records_))
        return EFI_NOT_FOUND;
      ++next;
    }
    *info = next < std::size(records_) ? HandleOf(next) : nullptr;
    return *info != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
  }

  EFI_STATUS Info(EFI_USER_PROFILE_HANDLE user, EFI_USER_INFO_HANDLE info, EFI_USER_INFO* buffer,
                  size_t* size) {
    const Blob* record = RecordOf(user, info);
    if (record == nullptr)
      return size != nullptr ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
    return CopyOut(*record, size, buffer);
  }

  Blob records_[2];
};

}  // namespace qyx::test
