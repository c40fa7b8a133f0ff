#include "update/capsule_delivery/capsule_library.h"

#include "library/firmware_info/update_progress.h"
#include "library/variable/variable.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::capsule_delivery {
namespace {

// Added to the number of a stored capsule whose image is updatable, so that it sorts last.
constexpr uint64_t UpdatableFileNumber = 0x1000;

EFI_STATUS ReplaceFile(const File& root, const char16_t* path, ByteSpan content) {
  if (Result<File> old = root.Open(path, File::ReadWrite))
    (void)std::move(*old).Delete();
  File file = TRY(root.Open(path, File::Create, EFI_FILE_ARCHIVE));
  const EFI_STATUS status = file.Write(content);
  if (Failed(status))
    (void)std::move(file).Delete();
  return status;
}

EFI_STATUS RequestDelivery() {
  const uint64_t old = ReadVariableAs<uint64_t>(OsIndicationsVariable).ValueOr(0);
  const uint64_t indications = old | EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED;
  if (indications == old)
    return EFI_SUCCESS;
  return VarLibSetVariable(OsIndicationsVariable, NonVolatileRuntimeAccess, BytesOf(indications));
}

// An executable that follows a UX capsule has the screen to itself.
bool DrawsItsOwnProgress(const Capsule& capsule) {
  constexpr std::array ExecutableMagic{'M', 'Z'};
  const auto magic = ReadAt<std::array<char, 2>>(capsule.Image(), sizeof(EFI_CAPSULE_HEADER));
  return IsProtocolInstalled(UxCapsuleMarkerProtocol) && magic && *magic == ExecutableMagic;
}

}  // namespace

EFI_STATUS CapsuleDeliveryInit(const Settings& settings) {
  return StartOnce<CapsuleLibrary>(settings);
}

EFI_STATUS CapsuleLibrary::Start() {
  TRY(WaypointLibConstructor());
  TRY(UpdateProgressLibConstructor());
  if (settings_.capsuleOnDiskAtBeforeBoot) {
    TRY(beforeBoot_.Register(BeforeBootWaypoint, WaypointPriority::Highest,
                             [this](WaypointData&) { volumes_.CacheBootCurrent(); }));
  }
  return cache_.Start();
}

bool CapsuleLibrary::HoldsNestedCapsule(const Capsule& capsule) {
  const Result<EFI_GUID> guid = ReadAt<EFI_GUID>(capsule.Body());
  return guid && Succeeded(cache_.FindFmpForImageType(*guid));
}

EFI_STATUS CapsuleLibrary::HandleCapsuleOrPayload(ByteSpan bytes) {
  const Capsule outer = TRY(Capsule::Parse(bytes));
  return HandleOneCapsule(HoldsNestedCapsule(outer) ? TRY(Capsule::Parse(outer.Body())) : outer);
}

EFI_STATUS CapsuleLibrary::HandleOneCapsule(const Capsule& capsule) {
  const FmpTarget target = TRY(cache_.FindFmpForImageType(capsule.Guid()));
  if (target.fmp == nullptr)
    return EFI_UNSUPPORTED;
  const bool persists = (capsule.Flags() & CAPSULE_FLAGS_PERSIST_ACROSS_RESET) != 0;
  return persists ? Persist(capsule, target) : Apply(capsule, target);
}

EFI_STATUS CapsuleLibrary::Persist(const Capsule& capsule, const FmpTarget& target) {
  if ((settings_.capsuleSupportMask & CapsuleSupportPersist) == 0)
    return EFI_UNSUPPORTED;

  uint32_t updatable = IMAGE_UPDATABLE_VALID;
  const auto checkImage = [&](const void* image, size_t size) {
    (void)target.fmp->CheckImage(target.fmp, target.descriptor.ImageIndex, image, size, &updatable);
  };
  checkImage(capsule.Image().data(), capsule.Image().size());
  if (updatable != IMAGE_UPDATABLE_VALID)
    return EFI_UNSUPPORTED;

  if (Failed(PersistCapsuleToDisk(capsule, target))) {
    checkImage(PointerTo(StagingFailed), StagingFailed);
    return EFI_UNSUPPORTED;
  }
  if (settings_.capsuleAltFlow && capsule.Guid() == SystemFirmwareCapsuleGuid)
    (void)SetUpdateProgress(0);
  return EFI_SUCCESS;
}

EFI_STATUS CapsuleLibrary::PersistCapsuleToDisk(const Capsule& capsule, const FmpTarget& target) {
  const CapsuleVolume volume = TRY(volumes_.FindCapsuleVolumeFromBootOptions());
  TRY(volume.root.Open(CapsuleDirectory, File::Create, EFI_FILE_DIRECTORY | EFI_FILE_ARCHIVE));

  const bool updatable =
      (target.descriptor.AttributesSetting & IMAGE_ATTRIBUTE_IMAGE_UPDATABLE) != 0;
  const uint64_t number = persistedFiles_ + (updatable ? UpdatableFileNumber : 0);
  CapsulePath path;
  FormatTo(path, u"%s\\%s%04X.bin", CapsuleDirectory, CapsuleFilePrefix, number);
  TRY(ReplaceFile(volume.root, path.data(), capsule.Image()));
  ++persistedFiles_;
  return RequestDelivery();
}

EFI_STATUS CapsuleLibrary::Apply(const Capsule& capsule, const FmpTarget& target) {
  if (capsule.Guid() == WINDOWS_UX_CAPSULE_GUID && !IsProtocolInstalled(UxCapsuleMarkerProtocol)) {
    EFI_HANDLE markerHandle = nullptr;
    (void)InstallProtocol(markerHandle, UxCapsuleMarkerProtocol);
  }

  progress_ = {StateThunk<&CapsuleLibrary::FmpProgressCallback>, capsule.Guid()};
  EFI_HANDLE progressHandle = nullptr;
  if (!DrawsItsOwnProgress(capsule))
    TRY(InstallProtocol<CapsuleProgressProtocol>(progressHandle, progress_));

  char16_t* abortReason = nullptr;
  const EFI_STATUS status =
      target.fmp->SetImage(target.fmp, target.descriptor.ImageIndex, capsule.Image().data(),
                           capsule.Image().size(), nullptr, progress_.Progress, &abortReason);
  if (progressHandle != nullptr)
    (void)UninstallProtocol<CapsuleProgressProtocol>(progressHandle, progress_);
  FreePool(abortReason);
  return Failed(status) ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

EFI_STATUS CapsuleLibrary::FmpProgressCallback(size_t completion) {
  const auto* progress = TRY(LocateProtocol<CapsuleProgressProtocol>());
  if (settings_.capsuleProgressWaypointEnable) {
    CapsuleProgressWaypointData data{.imageType = progress->imageType, .completion = completion};
    (void)WaypointTrigger(CapsuleProgressWaypoint, data.header);
    if (data.header.status == WaypointStatus::SkipDefault)
      return EFI_SUCCESS;
  }
  return progressBar_.UpdateProgressBar(completion);
}

}  // namespace qyx::capsule_delivery
