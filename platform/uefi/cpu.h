// The processor protocols of PI 1.7.
#pragma once

#include "platform/uefi/base.h"

enum EFI_CPU_FLUSH_TYPE : uint32_t {
  EfiCpuFlushTypeWriteBackInvalidate,
  EfiCpuFlushTypeWriteBack,
  EfiCpuFlushTypeInvalidate
};
enum EFI_CPU_INIT_TYPE : uint32_t { EfiCpuInit };

using EFI_CPU_INTERRUPT_HANDLER = void(EFIAPI*)(ptrdiff_t InterruptType, void* SystemContext);

struct EFI_CPU_ARCH_PROTOCOL {
  static constexpr EFI_GUID Guid = "26baccb1-6f42-11d4-bce7-0080c73c8881"_guid;

  EFI_STATUS(EFIAPI* FlushDataCache)(EFI_CPU_ARCH_PROTOCOL* This, EFI_PHYSICAL_ADDRESS Start,
                                     uint64_t Length, EFI_CPU_FLUSH_TYPE FlushType);
  EFI_STATUS(EFIAPI* EnableInterrupt)(EFI_CPU_ARCH_PROTOCOL* This);
  EFI_STATUS(EFIAPI* DisableInterrupt)(EFI_CPU_ARCH_PROTOCOL* This);
  EFI_STATUS(EFIAPI* GetInterruptState)(EFI_CPU_ARCH_PROTOCOL* This, BOOLEAN* State);
  EFI_STATUS(EFIAPI* Init)(EFI_CPU_ARCH_PROTOCOL* This, EFI_CPU_INIT_TYPE InitType);
  EFI_STATUS(EFIAPI* RegisterInterruptHandler)(EFI_CPU_ARCH_PROTOCOL* This, ptrdiff_t InterruptType,
                                               EFI_CPU_INTERRUPT_HANDLER InterruptHandler);
  // `TimerPeriod` is in femtoseconds.
  EFI_STATUS(EFIAPI* GetTimerValue)(EFI_CPU_ARCH_PROTOCOL* This, uint32_t TimerIndex,
                                    uint64_t* TimerValue, uint64_t* TimerPeriod);
  EFI_STATUS(EFIAPI* SetMemoryAttributes)(EFI_CPU_ARCH_PROTOCOL* This,
                                          EFI_PHYSICAL_ADDRESS BaseAddress, uint64_t Length,
                                          uint64_t Attributes);
  uint32_t NumberOfTimers;
  uint32_t DmaBufferAlignment;
};

inline constexpr uint32_t PROCESSOR_AS_BSP_BIT = 0x1;
inline constexpr uint32_t PROCESSOR_ENABLED_BIT = 0x2;
inline constexpr uint32_t PROCESSOR_HEALTH_STATUS_BIT = 0x4;

struct EFI_CPU_PHYSICAL_LOCATION {
  uint32_t Package;
  uint32_t Core;
  uint32_t Thread;
};

struct EFI_PROCESSOR_INFORMATION {
  uint64_t ProcessorId;
  uint32_t StatusFlag;
  EFI_CPU_PHYSICAL_LOCATION Location;
  // Filled only for callers that ask for the extended topology.
  uint32_t ExtendedInformation[6];
};

using EFI_AP_PROCEDURE = void(EFIAPI*)(void* Buffer);

struct EFI_MP_SERVICES_PROTOCOL {
  static constexpr EFI_GUID Guid = "3fdda605-a76e-4f46-ad29-12f4531b3d08"_guid;

  EFI_STATUS(EFIAPI* GetNumberOfProcessors)(EFI_MP_SERVICES_PROTOCOL* This,
                                            size_t* NumberOfProcessors,
                                            size_t* NumberOfEnabledProcessors);
  EFI_STATUS(EFIAPI* GetProcessorInfo)(EFI_MP_SERVICES_PROTOCOL* This, size_t ProcessorNumber,
                                       EFI_PROCESSOR_INFORMATION* ProcessorInfoBuffer);
  EFI_STATUS(EFIAPI* StartupAllAPs)(EFI_MP_SERVICES_PROTOCOL* This, EFI_AP_PROCEDURE Procedure,
                                    BOOLEAN SingleThread, EFI_EVENT WaitEvent,
                                    size_t TimeoutInMicroseconds, void* ProcedureArgument,
                                    size_t** FailedCpuList);
  EFI_STATUS(EFIAPI* StartupThisAP)(EFI_MP_SERVICES_PROTOCOL* This, EFI_AP_PROCEDURE Procedure,
                                    size_t ProcessorNumber, EFI_EVENT WaitEvent,
                                    size_t TimeoutInMicroseconds, void* ProcedureArgument,
                                    BOOLEAN* Finished);
  EFI_STATUS(EFIAPI* SwitchBSP)(EFI_MP_SERVICES_PROTOCOL* This, size_t ProcessorNumber,
                                BOOLEAN EnableOldBSP);
  EFI_STATUS(EFIAPI* EnableDisableAP)(EFI_MP_SERVICES_PROTOCOL* This, size_t ProcessorNumber,
                                      BOOLEAN EnableAP, const uint32_t* HealthFlag);
  EFI_STATUS(EFIAPI* WhoAmI)(EFI_MP_SERVICES_PROTOCOL* This, size_t* ProcessorNumber);
};
