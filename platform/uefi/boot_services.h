// UEFI 2.8 boot services: memory, events, handles and images.
#pragma once

#include "platform/uefi/base.h"

struct EFI_DEVICE_PATH_PROTOCOL;

inline constexpr size_t EFI_PAGE_SIZE = 4096;
constexpr size_t EFI_SIZE_TO_PAGES(size_t size) {
  return size / EFI_PAGE_SIZE + (size % EFI_PAGE_SIZE != 0 ? 1 : 0);
}
constexpr size_t EFI_PAGES_TO_SIZE(size_t pages) { return pages * EFI_PAGE_SIZE; }

enum EFI_ALLOCATE_TYPE : uint32_t {
  AllocateAnyPages,
  AllocateMaxAddress,
  AllocateAddress,
  MaxAllocateType
};

enum EFI_MEMORY_TYPE : uint32_t {
  EfiReservedMemoryType,
  EfiLoaderCode,
  EfiLoaderData,
  EfiBootServicesCode,
  EfiBootServicesData,
  EfiRuntimeServicesCode,
  EfiRuntimeServicesData,
  EfiConventionalMemory,
  EfiUnusableMemory,
  EfiACPIReclaimMemory,
  EfiACPIMemoryNVS,
  EfiMemoryMappedIO,
  EfiMemoryMappedIOPortSpace,
  EfiPalCode,
  EfiPersistentMemory,
  EfiMaxMemoryType,
};

inline constexpr uint64_t EFI_MEMORY_UC = 0x1;
inline constexpr uint64_t EFI_MEMORY_WC = 0x2;
inline constexpr uint64_t EFI_MEMORY_WT = 0x4;
inline constexpr uint64_t EFI_MEMORY_WB = 0x8;
inline constexpr uint64_t EFI_MEMORY_UCE = 0x10;
inline constexpr uint64_t EFI_MEMORY_WP = 0x1000;
inline constexpr uint64_t EFI_MEMORY_RP = 0x2000;
inline constexpr uint64_t EFI_MEMORY_XP = 0x4000;
inline constexpr uint64_t EFI_MEMORY_RO = 0x20000;
inline constexpr uint64_t EFI_MEMORY_RUNTIME = uint64_t{1} << 63;

inline constexpr uint32_t EFI_MEMORY_DESCRIPTOR_VERSION = 1;

// The entries of a memory map lie `DescriptorSize` apart, which may be more than this size.
struct EFI_MEMORY_DESCRIPTOR {
  uint32_t Type;
  EFI_PHYSICAL_ADDRESS PhysicalStart;
  EFI_VIRTUAL_ADDRESS VirtualStart;
  uint64_t NumberOfPages;
  uint64_t Attribute;
};
static_assert(sizeof(EFI_MEMORY_DESCRIPTOR) == 40);

inline constexpr uint32_t EVT_TIMER = 0x80000000;
inline constexpr uint32_t EVT_RUNTIME = 0x40000000;
inline constexpr uint32_t EVT_NOTIFY_WAIT = 0x100;
inline constexpr uint32_t EVT_NOTIFY_SIGNAL = 0x200;
inline constexpr uint32_t EVT_SIGNAL_EXIT_BOOT_SERVICES = 0x201;
inline constexpr uint32_t EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE = 0x60000202;

inline constexpr EFI_GUID EFI_EVENT_GROUP_EXIT_BOOT_SERVICES =
    "27abf055-b1b8-4c26-8048-748f37baa2df"_guid;
inline constexpr EFI_GUID EFI_EVENT_GROUP_VIRTUAL_ADDRESS_CHANGE =
    "13fa7698-c831-49c7-87ea-8f43fcc25196"_guid;
inline constexpr EFI_GUID EFI_EVENT_GROUP_MEMORY_MAP_CHANGE =
    "78bee926-692f-48fd-9edb-01422ef0d7ab"_guid;
inline constexpr EFI_GUID EFI_EVENT_GROUP_READY_TO_BOOT =
    "7ce88fb3-4bd7-4679-87a8-a8d8dee50d2b"_guid;
inline constexpr EFI_GUID EFI_EVENT_GROUP_RESET_SYSTEM =
    "62da6a56-13fb-485a-a8da-a3dd7912cb6b"_guid;
// These two are from PI 1.7.
inline constexpr EFI_GUID EFI_EVENT_GROUP_END_OF_DXE = "02ce967a-dd7e-4ffc-9ee7-810cf0470880"_guid;
inline constexpr EFI_GUID EFI_EVENT_GROUP_LEGACY_BOOT = "2a571201-4966-47f6-8b86-f31e41f32f10"_guid;

using EFI_EVENT_NOTIFY = void(EFIAPI*)(EFI_EVENT Event, void* Context);

enum EFI_TIMER_DELAY : uint32_t { TimerCancel, TimerPeriodic, TimerRelative };
enum EFI_INTERFACE_TYPE : uint32_t { EFI_NATIVE_INTERFACE };
enum EFI_LOCATE_SEARCH_TYPE : uint32_t { AllHandles, ByRegisterNotify, ByProtocol };

inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL = 0x01;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_GET_PROTOCOL = 0x02;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_TEST_PROTOCOL = 0x04;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER = 0x08;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_BY_DRIVER = 0x10;
inline constexpr uint32_t EFI_OPEN_PROTOCOL_EXCLUSIVE = 0x20;

struct EFI_OPEN_PROTOCOL_INFORMATION_ENTRY {
  EFI_HANDLE AgentHandle;
  EFI_HANDLE ControllerHandle;
  uint32_t Attributes;
  uint32_t OpenCount;
};

inline constexpr uint64_t EFI_BOOT_SERVICES_SIGNATURE = 0x56524553544f4f42;

struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER Hdr;

  EFI_TPL(EFIAPI* RaiseTPL)(EFI_TPL NewTpl);
  void(EFIAPI* RestoreTPL)(EFI_TPL OldTpl);

  EFI_STATUS(EFIAPI* AllocatePages)(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType,
                                    size_t Pages, EFI_PHYSICAL_ADDRESS* Memory);
  EFI_STATUS(EFIAPI* FreePages)(EFI_PHYSICAL_ADDRESS Memory, size_t Pages);
  EFI_STATUS(EFIAPI* GetMemoryMap)(size_t* MemoryMapSize, EFI_MEMORY_DESCRIPTOR* MemoryMap,
                                   size_t* MapKey, size_t* DescriptorSize,
                                   uint32_t* DescriptorVersion);
  EFI_STATUS(EFIAPI* AllocatePool)(EFI_MEMORY_TYPE PoolType, size_t Size, void** Buffer);
  EFI_STATUS(EFIAPI* FreePool)(void* Buffer);

  EFI_STATUS(EFIAPI* CreateEvent)(uint32_t Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                  void* NotifyContext, EFI_EVENT* Event);
  // `TriggerTime` counts 100 ns.
  EFI_STATUS(EFIAPI* SetTimer)(EFI_EVENT Event, EFI_TIMER_DELAY Type, uint64_t TriggerTime);
  EFI_STATUS(EFIAPI* WaitForEvent)(size_t NumberOfEvents, const EFI_EVENT* Event, size_t* Index);
  EFI_STATUS(EFIAPI* SignalEvent)(EFI_EVENT Event);
  EFI_STATUS(EFIAPI* CloseEvent)(EFI_EVENT Event);
  EFI_STATUS(EFIAPI* CheckEvent)(EFI_EVENT Event);

  EFI_STATUS(EFIAPI* InstallProtocolInterface)(EFI_HANDLE* Handle, const EFI_GUID* Protocol,
                                               EFI_INTERFACE_TYPE InterfaceType, void* Interface);
  EFI_STATUS(EFIAPI* ReinstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                                 void* OldInterface, void* NewInterface);
  EFI_STATUS(EFIAPI* UninstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                                 void* Interface);
  EFI_STATUS(EFIAPI* HandleProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface);
  void* Reserved;
  EFI_STATUS(EFIAPI* RegisterProtocolNotify)(const EFI_GUID* Protocol, EFI_EVENT Event,
                                             void** Registration);
  EFI_STATUS(EFIAPI* LocateHandle)(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID* Protocol,
                                   void* SearchKey, size_t* BufferSize, EFI_HANDLE* Buffer);
  EFI_STATUS(EFIAPI* LocateDevicePath)(const EFI_GUID* Protocol,
                                       const EFI_DEVICE_PATH_PROTOCOL** DevicePath,
                                       EFI_HANDLE* Device);
  EFI_STATUS(EFIAPI* InstallConfigurationTable)(const EFI_GUID* Guid, void* Table);

  EFI_STATUS(EFIAPI* LoadImage)(BOOLEAN BootPolicy, EFI_HANDLE ParentImageHandle,
                                const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                const void* SourceBuffer, size_t SourceSize,
                                EFI_HANDLE* ImageHandle);
  EFI_STATUS(EFIAPI* StartImage)(EFI_HANDLE ImageHandle, size_t* ExitDataSize, char16_t** ExitData);
  EFI_STATUS(EFIAPI* Exit)(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus, size_t ExitDataSize,
                           char16_t* ExitData);
  EFI_STATUS(EFIAPI* UnloadImage)(EFI_HANDLE ImageHandle);
  EFI_STATUS(EFIAPI* ExitBootServices)(EFI_HANDLE ImageHandle, size_t MapKey);

  EFI_STATUS(EFIAPI* GetNextMonotonicCount)(uint64_t* Count);
  EFI_STATUS(EFIAPI* Stall)(size_t Microseconds);
  EFI_STATUS(EFIAPI* SetWatchdogTimer)(size_t Timeout, uint64_t WatchdogCode, size_t DataSize,
                                       const char16_t* WatchdogData);

  EFI_STATUS(EFIAPI* ConnectController)(EFI_HANDLE ControllerHandle,
                                        const EFI_HANDLE* DriverImageHandle,
                                        const EFI_DEVICE_PATH_PROTOCOL* RemainingDevicePath,
                                        BOOLEAN Recursive);
  EFI_STATUS(EFIAPI* DisconnectController)(EFI_HANDLE ControllerHandle,
                                           EFI_HANDLE DriverImageHandle, EFI_HANDLE ChildHandle);

  EFI_STATUS(EFIAPI* OpenProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface,
                                   EFI_HANDLE AgentHandle, EFI_HANDLE ControllerHandle,
                                   uint32_t Attributes);
  EFI_STATUS(EFIAPI* CloseProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                    EFI_HANDLE AgentHandle, EFI_HANDLE ControllerHandle);
  EFI_STATUS(EFIAPI* OpenProtocolInformation)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                              EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** EntryBuffer,
                                              size_t* EntryCount);

  EFI_STATUS(EFIAPI* ProtocolsPerHandle)(EFI_HANDLE Handle, EFI_GUID*** ProtocolBuffer,
                                         size_t* ProtocolBufferCount);
  EFI_STATUS(EFIAPI* LocateHandleBuffer)(EFI_LOCATE_SEARCH_TYPE SearchType,
                                         const EFI_GUID* Protocol, void* SearchKey,
                                         size_t* NoHandles, EFI_HANDLE** Buffer);
  EFI_STATUS(EFIAPI* LocateProtocol)(const EFI_GUID* Protocol, void* Registration,
                                     void** Interface);
  // Pairs of GUID pointer and interface, ended by a null pointer.
  EFI_STATUS(EFIAPI* InstallMultipleProtocolInterfaces)(EFI_HANDLE* Handle, ...);
  EFI_STATUS(EFIAPI* UninstallMultipleProtocolInterfaces)(EFI_HANDLE Handle, ...);

  EFI_STATUS(EFIAPI* CalculateCrc32)(const void* Data, size_t DataSize, uint32_t* Crc32);
  void(EFIAPI* CopyMem)(void* Destination, const void* Source, size_t Length);
  void(EFIAPI* SetMem)(void* Buffer, size_t Size, uint8_t Value);
  EFI_STATUS(EFIAPI* CreateEventEx)(uint32_t Type, EFI_TPL NotifyTpl,
                                    EFI_EVENT_NOTIFY NotifyFunction, void* NotifyContext,
                                    const EFI_GUID* EventGroup, EFI_EVENT* Event);
};
static_assert(sizeof(EFI_BOOT_SERVICES) == 376);
