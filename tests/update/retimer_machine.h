// A machine with a retimer, and capsules for it.
#pragma once

#include "board/update/host_router_services.h"
#include "include/retimer.h"
#include "include/secure_flash_mode.h"
#include "include/tool_records.h"
#include "include/tool_smi.h"
#include "tests/support/board/board.h"
#include "tests/support/fake_firmware_volume.h"
#include "tests/support/pe_headers.h"
#include "tests/update/capsules.h"

namespace qyx::test {

// What the NVM holds afterwards: version 3.12.
inline Blob Firmware(size_t size) {
  Blob bytes(size);
  for (uint32_t state = 1; uint8_t& byte : bytes)
    byte = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 16);
  return Patched(bytes, 8, 0xEE'12'00'F3);
}

inline Blob NvmImage(const Blob& firmware) { return Join(0xAB000008, 0u, firmware); }

inline Blob NvmBlock(const Blob& image) {
  return Join(Text("$_IFLASH_RETIMER"), 0u, static_cast<uint32_t>(image.size()), image);
}

inline Blob ParameterBlock(uint16_t version) {
  return Join(Text("$_RETIMER_PARAM_"), uint64_t{0}, version);
}

// A PE image: headers, a gap, one section, further data, and the certificate table.
struct Executable {
  Blob gap;
  Blob section;
  Blob trailer;
  Blob certificates = Blob(16);

  Blob AsCapsule() const {
    constexpr uint32_t HeadersSize = 512;
    const PeHeaders layout{
        .machine = PeHeaders::X64,
        .sectionCount = 1,
        .optionalHeaderSize = PeHeaders::OptionalHeaderSize,
        .headersSize = HeadersSize,
        .section = {.rawSize = static_cast<uint32_t>(section.size()),
                    .rawOffset = static_cast<uint32_t>(HeadersSize + gap.size())},
    };
    const uint32_t certificatesSize = static_cast<uint32_t>(certificates.size());
    const Blob headers = Patched(Blob(HeadersSize), 0, layout.WithCertificates(certificatesSize));
    return MakeCapsule(RetimerImageTypeGuid, Join(headers, gap, section, trailer, certificates));
  }
};

inline Blob RetimerCapsule(const Blob& firmware, uint16_t version = 312) {
  return Executable{.section = Join(NvmBlock(NvmImage(firmware)), ParameterBlock(version))}
      .AsCapsule();
}

// The two commands of the tool SMI that tell of the machine's power.
struct FakeToolSmi {
  EFI_STATUS Start() {
    EFI_SMM_SW_REGISTER_CONTEXT context{ToolSwSmi};
    EFI_HANDLE handle = nullptr;
    return Bed().smm.Register(nullptr, StateThunk<&FakeToolSmi::Handle>, &context, &handle);
  }

  EFI_STATUS Handle(EFI_HANDLE, const void*, void*, size_t*) {
    FakeSmm::SaveState& cpu = Bed().smm.cpus[0];
    uint64_t& eax = cpu[EFI_SMM_SAVE_STATE_REGISTER_RAX];
    if (!answers || cpu[EFI_SMM_SAVE_STATE_REGISTER_RBX] != ToolSignature)
      return EFI_SUCCESS;
    if (eax == ToolRequest(ToolCommand::GetBuffers)) {
      cpu[EFI_SMM_SAVE_STATE_REGISTER_RCX] = AddressOf(buffer);
    } else {
      VERIFY(eax == ToolRequest(ToolCommand::GetVersion));
      VERIFY(cpu[EFI_SMM_SAVE_STATE_REGISTER_RDI] == AddressOf(buffer));
      VERIFY(RecordAt<Signature>(buffer) == VersionRecord::ExpectedSignature);
      TRY(WriteAt(buffer, 0, power));
    }
    eax &= ~0xFFu;
    return EFI_SUCCESS;
  }

  bool answers = true;
  PowerRecord power{.acPresent = 1, .batteryPercentage = 25, .batteryLowThreshold = 25};
  MutableByteSpan buffer = Bed().memory.AllocateLow(VersionRecord::RequiredSpace);
};

struct RetimerMachine {
  RetimerMachine() {
    Bed().hardware.traceLimit = 0;
    LoadBoardDefaults(Bed());
    volume.AddSection(SecureFlashCertFile, EFI_SECTION_RAW, Text("our certificate"));
    VERIFY(Succeeded(StartOnce<board::HostRouterServices>(router)));
    VERIFY(Succeeded(Bed().LoadSmm(StartOnce<FakeToolSmi>)));
  }

  static FakeToolSmi& ToolSmi() { return *Bed().AsSmmImage(FindImageState<FakeToolSmi>); }

  board::HostRouter& router = Bed().devices.hostRouter;
  board::Retimer& retimer = router.adapter.retimer;
  FakeFirmwareVolume volume;
};

}  // namespace qyx::test
