// The platform configuration database: the PI 1.7 protocols, and their older counterparts that also
// reach the tokens without a token space.
#pragma once

#include "platform/uefi/base.h"

inline constexpr size_t EFI_PCD_INVALID_TOKEN_NUMBER = 0;

using EFI_PCD_PROTOCOL_CALLBACK = void(EFIAPI*)(const EFI_GUID* Guid, size_t CallBackToken,
                                                void* TokenData, size_t TokenDataSize);

struct PCD_PROTOCOL {
  static constexpr EFI_GUID Guid = "11b34006-d85b-4d0a-a290-d5a571310ef7"_guid;

  void(EFIAPI* SetSku)(size_t SkuId);

  uint8_t(EFIAPI* Get8)(size_t TokenNumber);
  uint16_t(EFIAPI* Get16)(size_t TokenNumber);
  uint32_t(EFIAPI* Get32)(size_t TokenNumber);
  uint64_t(EFIAPI* Get64)(size_t TokenNumber);
  void*(EFIAPI* GetPtr)(size_t TokenNumber);
  BOOLEAN(EFIAPI* GetBool)(size_t TokenNumber);
  size_t(EFIAPI* GetSize)(size_t TokenNumber);

  uint8_t(EFIAPI* Get8Ex)(const EFI_GUID* Guid, size_t TokenNumber);
  uint16_t(EFIAPI* Get16Ex)(const EFI_GUID* Guid, size_t TokenNumber);
  uint32_t(EFIAPI* Get32Ex)(const EFI_GUID* Guid, size_t TokenNumber);
  uint64_t(EFIAPI* Get64Ex)(const EFI_GUID* Guid, size_t TokenNumber);
  void*(EFIAPI* GetPtrEx)(const EFI_GUID* Guid, size_t TokenNumber);
  BOOLEAN(EFIAPI* GetBoolEx)(const EFI_GUID* Guid, size_t TokenNumber);
  size_t(EFIAPI* GetSizeEx)(const EFI_GUID* Guid, size_t TokenNumber);

  EFI_STATUS(EFIAPI* Set8)(size_t TokenNumber, uint8_t Value);
  EFI_STATUS(EFIAPI* Set16)(size_t TokenNumber, uint16_t Value);
  EFI_STATUS(EFIAPI* Set32)(size_t TokenNumber, uint32_t Value);
  EFI_STATUS(EFIAPI* Set64)(size_t TokenNumber, uint64_t Value);
  EFI_STATUS(EFIAPI* SetPtr)(size_t TokenNumber, size_t* SizeOfBuffer, const void* Buffer);
  EFI_STATUS(EFIAPI* SetBool)(size_t TokenNumber, BOOLEAN Value);

  EFI_STATUS(EFIAPI* Set8Ex)(const EFI_GUID* Guid, size_t TokenNumber, uint8_t Value);
  EFI_STATUS(EFIAPI* Set16Ex)(const EFI_GUID* Guid, size_t TokenNumber, uint16_t Value);
  EFI_STATUS(EFIAPI* Set32Ex)(const EFI_GUID* Guid, size_t TokenNumber, uint32_t Value);
  EFI_STATUS(EFIAPI* Set64Ex)(const EFI_GUID* Guid, size_t TokenNumber, uint64_t Value);
  EFI_STATUS(EFIAPI* SetPtrEx)(const EFI_GUID* Guid, size_t TokenNumber, size_t* SizeOfBuffer,
                               const void* Buffer);
  EFI_STATUS(EFIAPI* SetBoolEx)(const EFI_GUID* Guid, size_t TokenNumber, BOOLEAN Value);

  EFI_STATUS(EFIAPI* CallbackOnSet)(const EFI_GUID* Guid, size_t TokenNumber,
                                    EFI_PCD_PROTOCOL_CALLBACK CallBackFunction);
  EFI_STATUS(EFIAPI* CancelCallback)(const EFI_GUID* Guid, size_t TokenNumber,
                                     EFI_PCD_PROTOCOL_CALLBACK CallBackFunction);
  EFI_STATUS(EFIAPI* GetNextToken)(const EFI_GUID* Guid, size_t* TokenNumber);
  EFI_STATUS(EFIAPI* GetNextTokenSpace)(const EFI_GUID** Guid);
};
static_assert(sizeof(PCD_PROTOCOL) == 31 * sizeof(void*));

struct EFI_PCD_PROTOCOL {
  static constexpr EFI_GUID Guid = "13a3f0f6-264a-3ef0-f2e0-dec512342f34"_guid;

  void(EFIAPI* SetSku)(size_t SkuId);

  uint8_t(EFIAPI* Get8)(const EFI_GUID* Guid, size_t TokenNumber);
  uint16_t(EFIAPI* Get16)(const EFI_GUID* Guid, size_t TokenNumber);
  uint32_t(EFIAPI* Get32)(const EFI_GUID* Guid, size_t TokenNumber);
  uint64_t(EFIAPI* Get64)(const EFI_GUID* Guid, size_t TokenNumber);
  void*(EFIAPI* GetPtr)(const EFI_GUID* Guid, size_t TokenNumber);
  BOOLEAN(EFIAPI* GetBool)(const EFI_GUID* Guid, size_t TokenNumber);
  size_t(EFIAPI* GetSize)(const EFI_GUID* Guid, size_t TokenNumber);

  EFI_STATUS(EFIAPI* Set8)(const EFI_GUID* Guid, size_t TokenNumber, uint8_t Value);
  EFI_STATUS(EFIAPI* Set16)(const EFI_GUID* Guid, size_t TokenNumber, uint16_t Value);
  EFI_STATUS(EFIAPI* Set32)(const EFI_GUID* Guid, size_t TokenNumber, uint32_t Value);
  EFI_STATUS(EFIAPI* Set64)(const EFI_GUID* Guid, size_t TokenNumber, uint64_t Value);
  EFI_STATUS(EFIAPI* SetPtr)(const EFI_GUID* Guid, size_t TokenNumber, size_t* SizeOfBuffer,
                             const void* Buffer);
  EFI_STATUS(EFIAPI* SetBool)(const EFI_GUID* Guid, size_t TokenNumber, BOOLEAN Value);

  EFI_STATUS(EFIAPI* CallbackOnSet)(const EFI_GUID* Guid, size_t TokenNumber,
                                    EFI_PCD_PROTOCOL_CALLBACK CallBackFunction);
  EFI_STATUS(EFIAPI* CancelCallback)(const EFI_GUID* Guid, size_t TokenNumber,
                                     EFI_PCD_PROTOCOL_CALLBACK CallBackFunction);
  EFI_STATUS(EFIAPI* GetNextToken)(const EFI_GUID* Guid, size_t* TokenNumber);
  EFI_STATUS(EFIAPI* GetNextTokenSpace)(const EFI_GUID** Guid);
};
static_assert(sizeof(EFI_PCD_PROTOCOL) == 18 * sizeof(void*));

enum EFI_PCD_TYPE : uint32_t {
  EFI_PCD_TYPE_8,
  EFI_PCD_TYPE_16,
  EFI_PCD_TYPE_32,
  EFI_PCD_TYPE_64,
  EFI_PCD_TYPE_BOOL,
  EFI_PCD_TYPE_PTR
};

struct EFI_PCD_INFO {
  EFI_PCD_TYPE PcdType;
  size_t PcdSize;
  // Pool memory that the caller frees, or null.
  char* PcdName;
};

struct GET_PCD_INFO_PROTOCOL {
  static constexpr EFI_GUID Guid = "5be40f57-fa68-4610-bbbf-e9c5fcdad365"_guid;

  EFI_STATUS(EFIAPI* GetInfo)(size_t TokenNumber, EFI_PCD_INFO* PcdInfo);
  EFI_STATUS(EFIAPI* GetInfoEx)(const EFI_GUID* Guid, size_t TokenNumber, EFI_PCD_INFO* PcdInfo);
  size_t(EFIAPI* GetSku)();
};

struct EFI_GET_PCD_INFO_PROTOCOL {
  static constexpr EFI_GUID Guid = "fd0f4478-0efd-461d-ba2d-e58c45fd5f5e"_guid;

  EFI_STATUS(EFIAPI* GetInfo)(const EFI_GUID* Guid, size_t TokenNumber, EFI_PCD_INFO* PcdInfo);
  size_t(EFIAPI* GetSku)();
};
