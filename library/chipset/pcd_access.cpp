#include "library/chipset/pcd_access.h"

#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

template <typename Protocol>
class Service {
 public:
  void LocateBootInstance() { boot_ = LocateBootProtocol<Protocol>().ValueOr(nullptr); }

  Protocol* Get() {
    if (!InSmm()) {
      if (boot_ == nullptr)
        LocateBootInstance();
      return boot_;
    }
    if (smm_ == nullptr)
      smm_ = FindProtocol<Protocol>();
    if (smm_ != nullptr)
      return smm_;
    // From then on the boot-services instance lies in memory that others can write.
    return IsProtocolInstalled(EFI_SMM_READY_TO_LOCK_PROTOCOL::Guid) ? nullptr : boot_;
  }

  void ConvertToVirtual() {
    if (boot_ != nullptr)
      (void)RuntimeServices().ConvertPointer(0, reinterpret_cast<void**>(&boot_));
  }

 private:
  Protocol* boot_ = nullptr;
  Protocol* smm_ = nullptr;
};

struct PcdAccessLibrary {
  EFI_STATUS Start() {
    ForEachService([](auto& service) { service.LocateBootInstance(); });
    if (!IsRuntimeDriver())
      return EFI_SUCCESS;
    return addressChange.CreateInGroup(EFI_EVENT_GROUP_VIRTUAL_ADDRESS_CHANGE, TPL_NOTIFY, [this] {
      ForEachService([](auto& service) { service.ConvertToVirtual(); });
    });
  }

  void ForEachService(auto action) {
    action(pcd);
    action(piPcd);
    action(info);
    action(piInfo);
  }

  Service<PCD_PROTOCOL> pcd;
  Service<EFI_PCD_PROTOCOL> piPcd;
  Service<GET_PCD_INFO_PROTOCOL> info;
  Service<EFI_GET_PCD_INFO_PROTOCOL> piInfo;
  Event addressChange;
};

}  // namespace

EFI_STATUS PcdAccessLibConstructor() { return StartOnce<PcdAccessLibrary>(); }

PCD_PROTOCOL* GetPcdProtocol() { return ImageState<PcdAccessLibrary>().pcd.Get(); }

EFI_PCD_PROTOCOL* GetPiPcdProtocol() { return ImageState<PcdAccessLibrary>().piPcd.Get(); }

GET_PCD_INFO_PROTOCOL* GetPcdInfoProtocol() { return ImageState<PcdAccessLibrary>().info.Get(); }

EFI_GET_PCD_INFO_PROTOCOL* GetPiPcdInfoProtocol() {
  return ImageState<PcdAccessLibrary>().piInfo.Get();
}

}  // namespace qyx
