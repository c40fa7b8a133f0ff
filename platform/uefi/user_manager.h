// User profiles and their access policies (UEFI 2.8, "User Identification").
#pragma once

#include "platform/uefi/base.h"

using EFI_USER_PROFILE_HANDLE = struct OpaqueUserProfile*;
using EFI_USER_INFO_HANDLE = struct OpaqueUserInfo*;

struct EFI_USER_INFO {
  alignas(4) EFI_GUID Credential;
  uint8_t InfoType;
  uint8_t Reserved1;
  uint16_t InfoAttribs;
  uint32_t InfoSize;  // Of this record and the data that follows it.
};
static_assert(sizeof(EFI_USER_INFO) == 24);

inline constexpr uint8_t EFI_USER_INFO_ACCESS_POLICY_RECORD = 0x0E;

// The data of an access policy record is a run of these.
struct EFI_USER_INFO_ACCESS_CONTROL {
  uint32_t Type;
  uint32_t Size;  // Of this record and the data that follows it.
};

// The data is an array of permission GUIDs.
inline constexpr uint32_t EFI_USER_INFO_ACCESS_SETUP = 0x00000006;

struct EFI_USER_MANAGER_PROTOCOL {
  static constexpr EFI_GUID Guid = "6fd5b00c-d426-4283-9887-6cf5cf1cb1fe"_guid;

  EFI_STATUS(EFIAPI* Create)(const EFI_USER_MANAGER_PROTOCOL* This, EFI_USER_PROFILE_HANDLE* User);
  EFI_STATUS(EFIAPI* Delete)(const EFI_USER_MANAGER_PROTOCOL* This, EFI_USER_PROFILE_HANDLE User);
  EFI_STATUS(EFIAPI* GetNext)(const EFI_USER_MANAGER_PROTOCOL* This, EFI_USER_PROFILE_HANDLE* User);
  EFI_STATUS(EFIAPI* Current)(const EFI_USER_MANAGER_PROTOCOL* This,
                              EFI_USER_PROFILE_HANDLE* CurrentUser);
  EFI_STATUS(EFIAPI* Identify)(const EFI_USER_MANAGER_PROTOCOL* This,
                               EFI_USER_PROFILE_HANDLE* User);
  EFI_STATUS(EFIAPI* Find)(const EFI_USER_MANAGER_PROTOCOL* This, EFI_USER_PROFILE_HANDLE* User,
                           EFI_USER_INFO_HANDLE* UserInfo, const EFI_USER_INFO* Info,
                           size_t InfoSize);
  EFI_STATUS(EFIAPI* Notify)(const EFI_USER_MANAGER_PROTOCOL* This, EFI_HANDLE Changed);
  EFI_STATUS(EFIAPI* GetInfo)(const EFI_USER_MANAGER_PROTOCOL* This, EFI_USER_PROFILE_HANDLE User,
                              EFI_USER_INFO_HANDLE UserInfo, EFI_USER_INFO* Info, size_t* InfoSize);
  EFI_STATUS(EFIAPI* SetInfo)(const EFI_USER_MANAGER_PROTOCOL* This, EFI_USER_PROFILE_HANDLE User,
                              EFI_USER_INFO_HANDLE* UserInfo, const EFI_USER_INFO* Info,
                              size_t InfoSize);
  EFI_STATUS(EFIAPI* DeleteInfo)(const EFI_USER_MANAGER_PROTOCOL* This,
                                 EFI_USER_PROFILE_HANDLE User, EFI_USER_INFO_HANDLE UserInfo);
  EFI_STATUS(EFIAPI* GetNextInfo)(const EFI_USER_MANAGER_PROTOCOL* This,
                                  EFI_USER_PROFILE_HANDLE User, EFI_USER_INFO_HANDLE* UserInfo);
};
