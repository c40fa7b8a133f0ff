#include "update/capsule_delivery/capsule_delivery.h"

#include "include/ec_update.h"
#include "library/ec/ec.h"
#include "library/firmware_info/update_progress.h"
#include "library/flash_device/flash_device.h"
#include "library/variable/variable.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "update/capsule_delivery/capsule_library.h"

namespace qyx::capsule_delivery {
namespace {

// In the embedded controller's RAM: the coming reset follows capsules.
constexpr uint8_t EcResetFlags = 0xA1;
constexpr uint8_t EcCapsuleReset = Bit(7);

bool IsDeliveryRequested() {
  const uint64_t indications = ReadVariableAs<uint64_t>(OsIndicationsVariable).ValueOr(0);
  return (indications & EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED) != 0;
}

EFI_STATUS ClearDeliveryRequest() {
  uint64_t indications = TRY(ReadVariableAs<uint64_t>(OsIndicationsVariable));
  indications &= ~EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED;
  return VarLibSetVariable(OsIndicationsVariable, NonVolatileRuntimeAccess, BytesOf(indications));
}

// With its persist flag, a capsule would be stored again instead of applied.
EFI_STATUS ClearCapsuleFlags(MutableByteSpan file) {
  constexpr size_t Flags = offsetof(EFI_CAPSULE_HEADER, Flags);
  const Capsule capsule = TRY(Capsule::Parse(file));
  if (ImageState<CapsuleLibrary>().HoldsNestedCapsule(capsule))
    TRY(WriteAt(file.subspan(capsule.Body().data() - file.data()), Flags, uint32_t{0}));
  return WriteAt(file, Flags, uint32_t{0});
}

bool CompareCapsuleFileNames(const FileInfo& left, const FileInfo& right) {
  return left.name.View() < right.name.View();
}

// One pass over the capsule directory of a volume.
class CapsulePass {
 public:
  explicit CapsulePass(File root) : root_(std::move(root)) {}

  // Gives the GUID of the last capsule that was read, if there was any.
  std::optional<EFI_GUID> Run() {
    (void)ProcessFiles();
    (void)ClearDeliveryRequest();
    for (File& file : uxFiles_)
      (void)std::move(file).Delete();
    return lastCapsule_;
  }

 private:
  EFI_STATUS ProcessFiles() {
    Vector<FileInfo> files = TRY(ListCapsuleDirectory(root_));
    if (files.empty())
      return EFI_NOT_FOUND;
    std::sort(files.begin(), files.end(), CompareCapsuleFileNames);
    TRY(uxFiles_.Reserve(files.size()));
    (void)WriteVariable(WufuFlashEcFlagVariable, NonVolatileRuntimeAccess, BytesOf(uint64_t{0}));
    for (const FileInfo& file : files)
      TRY(ProcessFile(file));
    return EFI_SUCCESS;
  }

  // A failure ends the pass. A file that cannot be read, and a capsule that fails, do not.
  EFI_STATUS ProcessFile(const FileInfo& info) {
    CapsulePath path;
    FormatTo(path, u"%s\\%s", CapsuleDirectory, info.name);
    File file = TRY(root_.Open(path.data(), File::ReadWrite, EFI_FILE_ARCHIVE));
    Bytes content = TRY(Bytes::WithSize(info.size));
    if (Failed(file.Read(content)))
      return EFI_SUCCESS;

    if (Succeeded(ClearCapsuleFlags(content)))
      (void)ImageState<CapsuleLibrary>().HandleCapsuleOrPayload(content);
    lastCapsule_ = ReadAt<EFI_GUID>(content).ValueOr({});

    // If another capsule resets the machine, the next boot needs the picture again.
    if (lastCapsule_ == WINDOWS_UX_CAPSULE_GUID)
      return uxFiles_.Append(std::move(file));
    (void)std::move(file).Delete();
    return EFI_SUCCESS;
  }

  File root_;
  Vector<File> uxFiles_;
  std::optional<EFI_GUID> lastCapsule_;
};

}  // namespace

EFI_STATUS CapsuleDelivery::Start() {
  TRY(FlashDeviceLibConstructor());
  TRY(EcLibConstructor());
  TRY(CapsuleDeliveryInit(settings_));
  if (!IsDeliveryRequested())
    return EFI_SUCCESS;
  if (settings_.capsuleOnDiskAtBeforeBoot)
    TRY(ProcessOnceAt(BeforeBootWaypoint, beforeBoot_));
  if (settings_.capsuleAltFlow && settings_.capsuleOnDiskAtAltWaypoint)
    TRY(ProcessOnceAt(AltCapsuleWaypoint, altWaypoint_));
  return EFI_SUCCESS;
}

// The low priority lets firmware management instances install themselves at the same waypoint.
EFI_STATUS CapsuleDelivery::ProcessOnceAt(const EFI_GUID& waypoint, WaypointHook& hook) {
  return hook.Register(waypoint, WaypointPriority::Low, [this, &hook](WaypointData&) {
    hook.Unregister();
    ProcessCapsulesOnDisk();
  });
}

void CapsuleDelivery::ProcessCapsulesOnDisk() const {
  // Without a volume the request stays, and the next boot tries again.
  Result<CapsuleVolume> volume = ImageState<CapsuleLibrary>().Volumes().FindCapsuleVolume();
  if (!volume)
    return;
  const std::optional<EFI_GUID> lastCapsule = CapsulePass{std::move(volume->root)}.Run();

  if (!IsUpdateProgressState4())
    (void)ClearUpdateProgress();
  else if (!lastCapsule)
    return;
  ResetAfterCapsules(lastCapsule);
}

void CapsuleDelivery::ResetAfterCapsules(const std::optional<EFI_GUID>& lastCapsule) const {
  if (const Result<uint8_t> flags = EcReadRam(EcResetFlags))
    (void)EcWriteRam(EcResetFlags, *flags | EcCapsuleReset);
  (void)WriteVariable(WufuFlashEcFlagVariable, NonVolatileRuntimeAccess, {});

  const bool ecMayUpdate =
      settings_.ecUpdateAfterCapsules &&
      (!settings_.ecUpdateOnlyAfterSystemFirmware || lastCapsule == SystemFirmwareCapsuleGuid);
  if (auto* ec = FindProtocol<EcUpdateProtocol>(); ec != nullptr && ecMayUpdate)
    (void)ec->Update(ec);

  RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

}  // namespace qyx::capsule_delivery
