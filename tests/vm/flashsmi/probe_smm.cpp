// ToolProbeSmm: a driver that takes part in the tool interface, to measure it from the inside.
#include "board/backend/log.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/smm.h"
#include "platform/uefi/loaded_image.h"
#include "tests/vm/flashsmi/probe.h"

namespace qyx::test {
namespace {

class Probe {
 public:
  EFI_STATUS Start() {
    TRY(toolInstalled_.Register<&Probe::OnToolInstalled>(ToolSmiProtocol::Guid));
    cpu_ = TRY(LocateProtocol<EFI_SMM_CPU_PROTOCOL>());
    TRY(registersOnly_.Register<&Probe::TouchRegisters>(RegistersOnlySwSmi));
    TRY(listImages_.Register<&Probe::ListImages>(ListImagesSwSmi));
    return empty_.Register<&Probe::DoNothing>(EmptySwSmi);
  }

 private:
  EFI_STATUS DoNothing() { return EFI_SUCCESS; }

  EFI_STATUS TouchRegisters() {
    const SaveState caller{*cpu_, 0};
    const uint32_t ebx = TRY(caller.Read(EFI_SMM_SAVE_STATE_REGISTER_RBX));
    const uint32_t eax = TRY(caller.Read(EFI_SMM_SAVE_STATE_REGISTER_RAX));
    TRY(caller.Write(EFI_SMM_SAVE_STATE_REGISTER_RCX, ebx));
    TRY(caller.Write(EFI_SMM_SAVE_STATE_REGISTER_RDX, ebx));
    return caller.Write(EFI_SMM_SAVE_STATE_REGISTER_RAX, eax);
  }

  EFI_STATUS ListImages() {
    for (EFI_HANDLE handle : TRY(LocateHandles<EFI_LOADED_IMAGE_PROTOCOL>())) {
      const auto* image = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(handle));
      for (const DevicePathNode node : TRY(DevicePathView::From(image->FilePath))) {
        if (const auto file = node.As<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>();
            file && node.Is(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP))
          board::Log("SMM image %g at %lx", file->FvFileName, AddressOf(image->ImageBase));
      }
    }
    return EFI_SUCCESS;
  }

  void OnToolInstalled() {
    tool_ = FindProtocol<ToolSmiProtocol>();
    VERIFY(Succeeded(
        tool_->RegisterCommand(MeasureStackCommand, StateThunk<&Probe::MeasureStack>, 0x80)));
  }

  size_t MeasureStack(LIST_ENTRY*, ToolHandlerEntry*) {
    constexpr uint8_t Paint = 0xA5;
    constexpr size_t Depth = 12 * KiB;
    const auto command =
        static_cast<ToolCommand>(tool_->ReadCpuRegister(EFI_SMM_SAVE_STATE_REGISTER_RDX));
    volatile uint8_t* top;
    asm volatile("mov %%rsp, %0" : "=r"(top));
    for (size_t depth = 1; depth <= Depth; ++depth)
      *(top - depth) = Paint;

    const size_t result = tool_->ExecuteCommand(command);
    uint32_t used = Depth;
    while (*(top - used) == Paint)
      --used;
    VERIFY(Succeeded(tool_->WriteCpuRegister(EFI_SMM_SAVE_STATE_REGISTER_RDX, used)));
    return result;
  }

  ToolSmiProtocol* tool_ = nullptr;
  SmmProtocolNotify toolInstalled_;
  const EFI_SMM_CPU_PROTOCOL* cpu_ = nullptr;
  SoftwareSmi empty_;
  SoftwareSmi registersOnly_;
  SoftwareSmi listImages_;
};

}  // namespace
}  // namespace qyx::test

EFI_STATUS qyx::ImageMain() { return StartOnce<test::Probe>(); }
