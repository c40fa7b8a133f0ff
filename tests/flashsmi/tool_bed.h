// Both drivers on the board's services, and a flash tool's view of them. Needs no test framework.
#pragma once

#include "board/defaults/flash_layout.h"
#include "board/flash_tools/dxe_services.h"
#include "board/flash_tools/smm_services.h"
#include "flashsmi/flash_chipset/flash_chipset.h"
#include "flashsmi/tool_interface/tool_interface.h"
#include "tests/support/board/board.h"
#include "tests/support/fake_bios_guard.h"
#include "tests/support/flash_images.h"
#include "tests/support/pe_headers.h"

namespace qyx::test {

namespace layout = board::flash_layout;
using Command = ToolCommand;

// The start of a PE32+ file, whose certificate has this size.
inline Blob PeImage(size_t size, uint32_t certificateSize = 0x100) {
  Blob image(size);
  VERIFY(Succeeded(WriteAt(image, 0, PeHeaders{}.WithCertificates(certificateSize))));
  return image;
}

class ToolBed {
 public:
  explicit ToolBed(TestBed& bed) : bed_(bed) { StartBoardServices(bed); }

  EFI_STATUS LoadDrivers() {
    TRY(bed_.LoadSmm([&] { return StartOnce<tool_interface::ToolInterface>(settings, *oem); }));
    return bed_.LoadSmm([&] { return StartOnce<flash_chipset::FlashChipset>(chipsetSettings); });
  }

  // Ends with SMM locked, unless the test is to play the time before that.
  enum class Stage { Dxe, Locked };
  void Load(Stage stage = Stage::Locked) {
    VERIFY(Succeeded(bed_.LoadDxe([&] { return board::StartFlashToolsDxe(bed_.devices); })));
    VERIFY(Succeeded(bed_.LoadSmm([&] { return board::StartFlashToolsSmm(bed_.devices); })));
    VERIFY(Succeeded(LoadDrivers()));
    tool = bed_.smmProtocols.Find<ToolSmiProtocol>();
    chipset = bed_.smmProtocols.Find<FlashChipsetServicesProtocol>();
    AddressRange range;
    VERIFY(
        Succeeded(bed_.RunInSmi([&] { return tool->GetCommandBuffer(&range.base, &range.size); })));
    buffer = range.size != 0 ? MutableBytesAt(PointerTo(range.base), range.size)
                             : bed_.memory.AllocateLow(MiB);
    if (stage == Stage::Locked)
      bed_.LockSmm();
  }

  // Gives AX. The token that comes back is used for the next call.
  uint16_t Call(Command command, SmiRegisters registers = {}) {
    registers.rax = ToolRequest(command);
    registers.rbx = token;
    reply = bed_.RaiseSmi(ToolSwSmi, registers);
    token = static_cast<uint32_t>(reply.rbx);
    return static_cast<uint16_t>(reply.rax);
  }

  uint32_t At(size_t offset) const { return AddressOf(buffer) + static_cast<uint32_t>(offset); }

  // Gives the address.
  uint32_t Put(size_t offset, const auto& record) const {
    VERIFY(Succeeded(WriteBytesAt(buffer, offset, BlobOf(record))));
    return At(offset);
  }

  template <typename T>
  T Get(size_t offset) const {
    return RecordAt<T>(buffer, offset);
  }
  Blob BytesIn(size_t offset, size_t size) const { return BlobAt(&buffer[offset], size); }

  uint16_t Finish(FinishMode mode, uint8_t action = 0) {
    return Call(Command::Finish, {.rcx = action, .rdi = Put(0, FinishRecord{.mode = mode})});
  }

  uint16_t WriteFlash(uint64_t address, uint8_t filler = 0x11, uint32_t size = 4 * KiB) {
    return Call(Command::WriteFlash,
                {.rcx = size, .rsi = Put(0, Blob(size, filler)), .rdi = address});
  }

  SecureFlashInfo StagingInfo() const {
    return *bed_.variables.Get<SecureFlashInfo>(u"SecureFlashInfo", SecureFlashVariableGuid);
  }
  void SetStagingInfo(const SecureFlashInfo& info) const {
    bed_.variables.Set(u"SecureFlashInfo", SecureFlashVariableGuid, info);
  }

  // One of board/flash_tools/smm_services.h.
  template <typename Service>
  Service& StandIn() const {
    return *bed_.AsSmmImage([] { return &ImageState<Service>(); });
  }

  // For a test to change before Load.
  tool_interface::Settings settings;
  flash_chipset::Settings chipsetSettings;
  tool_interface::OemServices defaultOem;
  tool_interface::OemServices* oem = &defaultOem;

  ToolSmiProtocol* tool = nullptr;
  FlashChipsetServicesProtocol* chipset = nullptr;
  MutableByteSpan buffer;
  uint32_t token = ToolSignature;
  SmiRegisters reply;

 private:
  TestBed& bed_;
};

}  // namespace qyx::test
