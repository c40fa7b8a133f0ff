// System management mode (PI 1.7, volume 4): its service table and its basic protocols.
#pragma once

#include "platform/uefi/system_table.h"

enum EFI_SMM_IO_WIDTH : uint32_t { SMM_IO_UINT8, SMM_IO_UINT16, SMM_IO_UINT32, SMM_IO_UINT64 };

struct EFI_SMM_CPU_IO2_PROTOCOL {
  static constexpr EFI_GUID Guid = "3242a9d8-ce70-4aa0-955d-5e7b140de4d2"_guid;

  struct Access {
    EFI_STATUS(EFIAPI* Read)(const EFI_SMM_CPU_IO2_PROTOCOL* This, EFI_SMM_IO_WIDTH Width,
                             uint64_t Address, size_t Count, void* Buffer);
    EFI_STATUS(EFIAPI* Write)(const EFI_SMM_CPU_IO2_PROTOCOL* This, EFI_SMM_IO_WIDTH Width,
                              uint64_t Address, size_t Count, void* Buffer);
  };
  Access Mem;
  Access Io;
};

// What an SMI handler may answer besides EFI_SUCCESS, which stands for "handled and quiesced".
inline constexpr EFI_STATUS EFI_INTERRUPT_PENDING{0xA000000000000000};
inline constexpr EFI_STATUS EFI_WARN_INTERRUPT_SOURCE_PENDING{0x2000000000000000};
inline constexpr EFI_STATUS EFI_WARN_INTERRUPT_SOURCE_QUIESCED{0x2000000000000001};

using EFI_SMM_HANDLER_ENTRY_POINT2 = EFI_STATUS(EFIAPI*)(EFI_HANDLE DispatchHandle,
                                                         const void* Context, void* CommBuffer,
                                                         size_t* CommBufferSize);
using EFI_SMM_NOTIFY_FN = EFI_STATUS(EFIAPI*)(const EFI_GUID* Protocol, void* Interface,
                                              EFI_HANDLE Handle);
using EFI_AP_PROCEDURE = void(EFIAPI*)(void* Buffer);

inline constexpr uint64_t SMM_SMST_SIGNATURE = "SMST"_signature;

struct EFI_SMM_SYSTEM_TABLE2 {
  EFI_TABLE_HEADER Hdr;
  const char16_t* SmmFirmwareVendor;
  uint32_t SmmFirmwareRevision;
  EFI_STATUS(EFIAPI* SmmInstallConfigurationTable)(const EFI_SMM_SYSTEM_TABLE2* SystemTable,
                                                   const EFI_GUID* Guid, void* Table,
                                                   size_t TableSize);
  EFI_SMM_CPU_IO2_PROTOCOL SmmIo;

  EFI_STATUS(EFIAPI* SmmAllocatePool)(EFI_MEMORY_TYPE PoolType, size_t Size, void** Buffer);
  EFI_STATUS(EFIAPI* SmmFreePool)(void* Buffer);
  EFI_STATUS(EFIAPI* SmmAllocatePages)(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType,
                                       size_t Pages, EFI_PHYSICAL_ADDRESS* Memory);
  EFI_STATUS(EFIAPI* SmmFreePages)(EFI_PHYSICAL_ADDRESS Memory, size_t Pages);

  EFI_STATUS(EFIAPI* SmmStartupThisAp)(EFI_AP_PROCEDURE Procedure, size_t CpuNumber,
                                       void* ProcArguments);
  size_t CurrentlyExecutingCpu;
  size_t NumberOfCpus;
  size_t* CpuSaveStateSize;
  void** CpuSaveState;

  size_t NumberOfTableEntries;
  EFI_CONFIGURATION_TABLE* SmmConfigurationTable;

  EFI_STATUS(EFIAPI* SmmInstallProtocolInterface)(EFI_HANDLE* Handle, const EFI_GUID* Protocol,
                                                  EFI_INTERFACE_TYPE InterfaceType,
                                                  void* Interface);
  EFI_STATUS(EFIAPI* SmmUninstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                                    void* Interface);
  EFI_STATUS(EFIAPI* SmmHandleProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                        void** Interface);
  // A null `Function` takes the registration back.
  EFI_STATUS(EFIAPI* SmmRegisterProtocolNotify)(const EFI_GUID* Protocol,
                                                EFI_SMM_NOTIFY_FN Function, void** Registration);
  EFI_STATUS(EFIAPI* SmmLocateHandle)(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID* Protocol,
                                      void* SearchKey, size_t* BufferSize, EFI_HANDLE* Buffer);
  EFI_STATUS(EFIAPI* SmmLocateProtocol)(const EFI_GUID* Protocol, void* Registration,
                                        void** Interface);

  EFI_STATUS(EFIAPI* SmiManage)(const EFI_GUID* HandlerType, const void* Context, void* CommBuffer,
                                size_t* CommBufferSize);
  // A null `HandlerType` registers a root handler, which runs on every SMI.
  EFI_STATUS(EFIAPI* SmiHandlerRegister)(EFI_SMM_HANDLER_ENTRY_POINT2 Handler,
                                         const EFI_GUID* HandlerType, EFI_HANDLE* DispatchHandle);
  EFI_STATUS(EFIAPI* SmiHandlerUnRegister)(EFI_HANDLE DispatchHandle);
};
static_assert(sizeof(EFI_SMM_SYSTEM_TABLE2) == 240);

struct EFI_SMM_BASE2_PROTOCOL {
  static constexpr EFI_GUID Guid = "f4ccbfb7-f6e0-47fd-9dd4-10a8f150c191"_guid;

  EFI_STATUS(EFIAPI* InSmm)(const EFI_SMM_BASE2_PROTOCOL* This, BOOLEAN* InSmram);
  EFI_STATUS(EFIAPI* GetSmstLocation)(const EFI_SMM_BASE2_PROTOCOL* This,
                                      EFI_SMM_SYSTEM_TABLE2** Smst);
};

inline constexpr uint64_t EFI_SMRAM_OPEN = 0x01;
inline constexpr uint64_t EFI_SMRAM_CLOSED = 0x02;
inline constexpr uint64_t EFI_SMRAM_LOCKED = 0x04;
inline constexpr uint64_t EFI_CACHEABLE = 0x08;
inline constexpr uint64_t EFI_ALLOCATED = 0x10;

struct EFI_SMRAM_DESCRIPTOR {
  EFI_PHYSICAL_ADDRESS PhysicalStart;
  EFI_PHYSICAL_ADDRESS CpuStart;
  uint64_t PhysicalSize;
  uint64_t RegionState;
};

struct EFI_SMM_ACCESS2_PROTOCOL {
  static constexpr EFI_GUID Guid = "c2702b74-800c-4131-8746-8fb5b89ce4ac"_guid;

  EFI_STATUS(EFIAPI* Open)(EFI_SMM_ACCESS2_PROTOCOL* This);
  EFI_STATUS(EFIAPI* Close)(EFI_SMM_ACCESS2_PROTOCOL* This);
  EFI_STATUS(EFIAPI* Lock)(EFI_SMM_ACCESS2_PROTOCOL* This);
  EFI_STATUS(EFIAPI* GetCapabilities)(const EFI_SMM_ACCESS2_PROTOCOL* This, size_t* SmramMapSize,
                                      EFI_SMRAM_DESCRIPTOR* SmramMap);
  BOOLEAN LockState;
  BOOLEAN OpenState;
};

struct EFI_SMM_CONTROL2_PROTOCOL {
  static constexpr EFI_GUID Guid = "843dc720-ab1e-42cb-9357-8a0078f3561b"_guid;

  EFI_STATUS(EFIAPI* Trigger)(const EFI_SMM_CONTROL2_PROTOCOL* This, uint8_t* CommandPort,
                              uint8_t* DataPort, BOOLEAN Periodic, size_t ActivationInterval);
  EFI_STATUS(EFIAPI* Clear)(const EFI_SMM_CONTROL2_PROTOCOL* This, BOOLEAN Periodic);
  size_t MinimumTriggerPeriod;
};

enum EFI_SMM_SAVE_STATE_REGISTER : uint32_t {
  EFI_SMM_SAVE_STATE_REGISTER_GDTBASE = 4,
  EFI_SMM_SAVE_STATE_REGISTER_IDTBASE,
  EFI_SMM_SAVE_STATE_REGISTER_LDTBASE,
  EFI_SMM_SAVE_STATE_REGISTER_GDTLIMIT,
  EFI_SMM_SAVE_STATE_REGISTER_IDTLIMIT,
  EFI_SMM_SAVE_STATE_REGISTER_LDTLIMIT,
  EFI_SMM_SAVE_STATE_REGISTER_LDTINFO,
  EFI_SMM_SAVE_STATE_REGISTER_ES = 20,
  EFI_SMM_SAVE_STATE_REGISTER_CS,
  EFI_SMM_SAVE_STATE_REGISTER_SS,
  EFI_SMM_SAVE_STATE_REGISTER_DS,
  EFI_SMM_SAVE_STATE_REGISTER_FS,
  EFI_SMM_SAVE_STATE_REGISTER_GS,
  EFI_SMM_SAVE_STATE_REGISTER_LDTR_SEL,
  EFI_SMM_SAVE_STATE_REGISTER_TR_SEL,
  EFI_SMM_SAVE_STATE_REGISTER_DR7,
  EFI_SMM_SAVE_STATE_REGISTER_DR6,
  EFI_SMM_SAVE_STATE_REGISTER_R8 = 30,
  EFI_SMM_SAVE_STATE_REGISTER_R9,
  EFI_SMM_SAVE_STATE_REGISTER_R10,
  EFI_SMM_SAVE_STATE_REGISTER_R11,
  EFI_SMM_SAVE_STATE_REGISTER_R12,
  EFI_SMM_SAVE_STATE_REGISTER_R13,
  EFI_SMM_SAVE_STATE_REGISTER_R14,
  EFI_SMM_SAVE_STATE_REGISTER_R15,
  EFI_SMM_SAVE_STATE_REGISTER_RAX = 38,
  EFI_SMM_SAVE_STATE_REGISTER_RBX,
  EFI_SMM_SAVE_STATE_REGISTER_RCX,
  EFI_SMM_SAVE_STATE_REGISTER_RDX,
  EFI_SMM_SAVE_STATE_REGISTER_RSP,
  EFI_SMM_SAVE_STATE_REGISTER_RBP,
  EFI_SMM_SAVE_STATE_REGISTER_RSI,
  EFI_SMM_SAVE_STATE_REGISTER_RDI,
  EFI_SMM_SAVE_STATE_REGISTER_RIP,
  EFI_SMM_SAVE_STATE_REGISTER_RFLAGS = 51,
  EFI_SMM_SAVE_STATE_REGISTER_CR0,
  EFI_SMM_SAVE_STATE_REGISTER_CR3,
  EFI_SMM_SAVE_STATE_REGISTER_CR4,
  EFI_SMM_SAVE_STATE_REGISTER_IO = 512,
  EFI_SMM_SAVE_STATE_REGISTER_LMA,
  EFI_SMM_SAVE_STATE_REGISTER_PROCESSOR_ID,
};

struct EFI_SMM_CPU_PROTOCOL {
  static constexpr EFI_GUID Guid = "eb346b97-975f-4a9f-8b22-f8e92bb3d569"_guid;

  EFI_STATUS(EFIAPI* ReadSaveState)(const EFI_SMM_CPU_PROTOCOL* This, size_t Width,
                                    EFI_SMM_SAVE_STATE_REGISTER Register, size_t CpuIndex,
                                    void* Buffer);
  EFI_STATUS(EFIAPI* WriteSaveState)(const EFI_SMM_CPU_PROTOCOL* This, size_t Width,
                                     EFI_SMM_SAVE_STATE_REGISTER Register, size_t CpuIndex,
                                     const void* Buffer);
};

struct EFI_SMM_SW_REGISTER_CONTEXT {
  // All ones asks the dispatcher to choose a free value.
  size_t SwSmiInputValue;
};

// What a software SMI handler finds in its `CommBuffer`.
struct EFI_SMM_SW_CONTEXT {
  size_t SwSmiCpuIndex;
  uint8_t CommandPort;
  uint8_t DataPort;
};

struct EFI_SMM_SW_DISPATCH2_PROTOCOL {
  static constexpr EFI_GUID Guid = "18a3c6dc-5eea-48c8-a1c1-b53389f98999"_guid;

  EFI_STATUS(EFIAPI* Register)(const EFI_SMM_SW_DISPATCH2_PROTOCOL* This,
                               EFI_SMM_HANDLER_ENTRY_POINT2 DispatchFunction,
                               EFI_SMM_SW_REGISTER_CONTEXT* RegisterContext,
                               EFI_HANDLE* DispatchHandle);
  EFI_STATUS(EFIAPI* UnRegister)(const EFI_SMM_SW_DISPATCH2_PROTOCOL* This,
                                 EFI_HANDLE DispatchHandle);
  size_t MaximumSwiValue;
};

struct EFI_SMM_VARIABLE_PROTOCOL {
  static constexpr EFI_GUID Guid = "ed32d533-99e6-4209-9cc0-2d72cdd998a7"_guid;

  EFI_GET_VARIABLE SmmGetVariable;
  EFI_GET_NEXT_VARIABLE_NAME SmmGetNextVariableName;
  EFI_SET_VARIABLE SmmSetVariable;
  EFI_QUERY_VARIABLE_INFO SmmQueryVariableInfo;
};

// `MessageLength` bytes follow.
struct EFI_SMM_COMMUNICATE_HEADER {
  EFI_GUID HeaderGuid;
  size_t MessageLength;
};
static_assert(sizeof(EFI_SMM_COMMUNICATE_HEADER) == 24);

struct EFI_SMM_COMMUNICATION_PROTOCOL {
  static constexpr EFI_GUID Guid = "c68ed8e2-9dc6-4cbd-9d94-db65acc5c332"_guid;

  EFI_STATUS(EFIAPI* Communicate)(const EFI_SMM_COMMUNICATION_PROTOCOL* This, void* CommBuffer,
                                  size_t* CommSize);
};

// These have no interface: that they are installed is the message.
struct EFI_DXE_SMM_READY_TO_LOCK_PROTOCOL {
  static constexpr EFI_GUID Guid = "60ff8964-e906-41d0-afed-f241e974e08e"_guid;
};
struct EFI_SMM_READY_TO_LOCK_PROTOCOL {
  static constexpr EFI_GUID Guid = "47b7fa8c-f4bd-4af6-8200-333086f0d2c8"_guid;
};
struct EFI_SMM_END_OF_DXE_PROTOCOL {
  static constexpr EFI_GUID Guid = "24e70042-d5c5-4260-8c39-0ad3aa32e93d"_guid;
};
struct EDKII_SMM_READY_TO_BOOT_PROTOCOL {
  static constexpr EFI_GUID Guid = "6e057ecf-fa99-4f39-95bc-59f9921d17e4"_guid;
};
struct EDKII_SMM_EXIT_BOOT_SERVICES_PROTOCOL {
  static constexpr EFI_GUID Guid = "296eb418-c4c8-4e05-ab59-39e8af56f00a"_guid;
};
