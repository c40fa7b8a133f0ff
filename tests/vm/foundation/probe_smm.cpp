// ProbeSmm: listens to the ACPI-mode notifications, and uses the flash from inside an SMI.
#include "board/backend/shared_devices.h"
#include "board/defaults/flash_layout.h"
#include "include/acpi_mode.h"
#include "include/flash_access.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/smm.h"
#include "tests/vm/foundation/probe.h"

namespace qyx::test {
namespace {

class Probe {
 public:
  EFI_STATUS Start() {
    record_ = TRY(LocateBootProtocol<ProbeRecord>());
    TRY(before_.Register<&Probe::OnNotification>(SwSmiA0BeforeNotify));
    TRY(after_.Register<&Probe::OnNotification>(SwSmiA0AfterNotify));
    return smi_.Register(ProbeFlashSwSmi, StateThunk<&Probe::OnFlashSmi>);
  }

 private:
  void OnNotification() {
    const board::Devices& devices = board::SharedDevices();
    record_->notifications.Add({devices.post.codes.Entries().back(), devices.ec.acpiMode});
  }

  EFI_STATUS OnFlashSmi(EFI_HANDLE, const void*, void* source, size_t*) {
    record_->flashSmiCpu = static_cast<EFI_SMM_SW_CONTEXT*>(source)->SwSmiCpuIndex;
    record_->flashStatus = WriteCount(++record_->flashSmiCount);
    return EFI_SUCCESS;
  }

  static EFI_STATUS WriteCount(uint32_t count) {
    size_t size = 4 * KiB;
    const uint64_t address = board::flash_layout::WriteWindow.base + size;
    auto* flash = TRY(LocateProtocol<FlashAccessProtocol>());
    TRY(flash->Erase(flash, address, &size));
    size = sizeof count;
    return flash->Write(flash, address, &size, &count);
  }

  ProbeRecord* record_ = nullptr;
  SmmProtocolNotify before_;
  SmmProtocolNotify after_;
  SoftwareSmi smi_;
};

}  // namespace
}  // namespace qyx::test

EFI_STATUS qyx::ImageMain() { return StartOnce<test::Probe>(); }
