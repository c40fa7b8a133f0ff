#include "update/retimer_fmp/retimer_fmp.h"

#include "include/retimer.h"
#include "library/ec/ec.h"
#include "library/flash_device/flash_device.h"
#include "library/variable/variable.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "update/retimer_fmp/checks/preconditions.h"
#include "update/retimer_fmp/checks/signature.h"
#include "update/retimer_fmp/link/retimer_nvm.h"
#include "update/retimer_fmp/update_mode.h"
#include "update/retimer_fmp/update_record.h"

namespace qyx::retimer {
namespace {

constexpr size_t LargestImage = 256 * MiB;
constexpr uint32_t NoPackageVersion = 0xFFFFFFFF;

// The board wants both of these before an update, each with time to settle.
constexpr Mmio8 RetimerUpdatePad{0xFD6E0740};
constexpr size_t SettleMicroseconds = 100'000;

// The first retimer behind the first lane adapter.
constexpr uint8_t LaneAdapter = 1;
constexpr uint8_t RetimerIndex = 1;

// The progress at each stage, in percent.
enum Stage : size_t { Started = 0, Powered = 10, Opened = 20, Written = 90, Finished = 100 };

template <typename... Arguments>
EFI_STATUS EFIAPI RetimerFmpUnsupported(Arguments...) {
  return EFI_UNSUPPORTED;
}

void SendEcCommand1D(uint8_t data) {
  (void)EcCommand(MainEcChannel, ec_command::RetimerUpdate, {data});
  Stall(SettleMicroseconds);
}

// A refusal is not looked at here: a retimer without power fails to open.
class [[nodiscard]] RetimerPower : Pinned {
 public:
  explicit RetimerPower(RetimerPowerProtocol& power) : power_(power) {
    (void)power_.PowerOn(&power_, &RetimerPowerId);
  }
  ~RetimerPower() { (void)power_.Release(&power_, &RetimerPowerId); }

 private:
  RetimerPowerProtocol& power_;
};

// The NVM has the major version in its lowest digit and the minor one, in BCD, in byte 2.
uint32_t DecimalVersion(uint32_t nvmVersion) {
  constexpr BitField Major{0, 4};
  constexpr BitField Minor{16, 8};
  return Major.Get(nvmVersion) * 100 + FromBcd(static_cast<uint8_t>(Minor.Get(nvmVersion)));
}

// A capsule names its version twice, in the parameters and in the NVM, and they need not agree.
bool BringsVersion(const RetimerSections& sections, uint32_t version) {
  const Result<uint32_t> inNvm = NvmVersionOf(sections.nvm);
  return version == sections.version || (inNvm && version == DecimalVersion(*inNvm));
}

EFI_STATUS StoreVersion(uint32_t version) {
  return WriteVariable(TbtRetimer1VersionVariable, NonVolatileRuntimeAccess, BytesOf(version));
}

Result<Capsule> CapsuleAt(const void* image, size_t size) {
  if (image == nullptr || AddressOf(image) == StagingFailed || AddressOf(image) == UINT64_MAX)
    return EFI_INVALID_PARAMETER;
  return Capsule::Parse(BytesAt(image, size));
}

}  // namespace

RetimerFmp::RetimerFmp(const Settings& settings)
    : EFI_FIRMWARE_MANAGEMENT_PROTOCOL{.GetImageInfo = Thunk<&RetimerFmp::RetimerFmpGetImageInfo>,
                                       .GetImage = RetimerFmpUnsupported,
                                       .SetImage = Thunk<&RetimerFmp::RetimerFmpSetImage>,
                                       .CheckImage = Thunk<&RetimerFmp::RetimerFmpCheckImage>,
                                       .GetPackageInfo = RetimerFmpUnsupported,
                                       .SetPackageInfo = RetimerFmpUnsupported},
      settings_(settings) {}

EFI_STATUS RetimerFmp::Start() {
  TRY(FlashDeviceLibConstructor());
  TRY(EcLibConstructor());
  TRY(WaypointLibConstructor());
  return beforeBoot_.Register(BeforeBootWaypoint, WaypointPriority::Medium,
                              [this](WaypointData&) { InstallRetimerFmp(); });
}

void RetimerFmp::InstallRetimerFmp() {
  EFI_HANDLE handle = ImageHandle();
  if (Succeeded(InstallProtocol<EFI_FIRMWARE_MANAGEMENT_PROTOCOL>(handle, *this)))
    beforeBoot_.Unregister();
}

EFI_STATUS RetimerFmp::RetimerFmpGetImageInfo(size_t* size,
                                              EFI_FIRMWARE_IMAGE_DESCRIPTOR* descriptor,
                                              uint32_t* descriptorVersion, uint8_t* descriptorCount,
                                              size_t* descriptorSize, uint32_t* packageVersion,
                                              char16_t**) {
  if (size == nullptr)
    return EFI_INVALID_PARAMETER;
  if (*size < sizeof *descriptor) {
    *size = sizeof *descriptor;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (descriptor == nullptr || descriptorVersion == nullptr || descriptorCount == nullptr ||
      descriptorSize == nullptr || packageVersion == nullptr)
    return EFI_INVALID_PARAMETER;

  *size = *descriptorSize = sizeof *descriptor;
  *descriptor = BuildRetimerDescriptor();
  *descriptorVersion = EFI_FIRMWARE_IMAGE_DESCRIPTOR_VERSION;
  *descriptorCount = 1;
  *packageVersion = NoPackageVersion;
  return EFI_SUCCESS;
}

// Once in a boot: an update shows in the descriptor only after the reset that it requires.
const EFI_FIRMWARE_IMAGE_DESCRIPTOR& RetimerFmp::BuildRetimerDescriptor() {
  if (descriptor_)
    return *descriptor_;
  constexpr uint64_t Attributes =
      IMAGE_ATTRIBUTE_IMAGE_UPDATABLE | IMAGE_ATTRIBUTE_RESET_REQUIRED | IMAGE_ATTRIBUTE_IN_USE;
  (void)versionName_.Assign(u"VERSION STRING NOT SUPPORTED");
  const UpdateAttempt last = ReadLastAttempt(RetimerImageTypeGuid);
  descriptor_ = {.ImageIndex = 1,
                 .ImageTypeId = RetimerImageTypeGuid,
                 .ImageId = 1,
                 .Version = FindCurrentVersion().ValueOr(0),
                 .VersionName = versionName_.data(),
                 .AttributesSupported = Attributes,
                 .AttributesSetting = Attributes,
                 .LowestSupportedImageVersion = GetPcd(RetimerLowestVersionPcd).ValueOr(0),
                 .LastAttemptVersion = last.version,
                 .LastAttemptStatus = last.result};
  return *descriptor_;
}

Result<uint32_t> RetimerFmp::FindCurrentVersion() const {
  const Result<uint32_t> stored = ReadVariableAs<uint32_t>(TbtRetimer1VersionVariable);
  if (!stored && settings_.retimerVersionFromHardware)
    return ReadRetimerVersionToVariable();
  const uint32_t version = stored.ValueOr(settings_.retimerDefaultVersion);
  (void)StoreVersion(version);
  return version;
}

Result<uint32_t> RetimerFmp::ReadRetimerVersionToVariable() const {
  const RetimerPower power{*TRY(LocateProtocol<RetimerPowerProtocol>())};
  RetimerAccess retimer;
  TRY(retimer.OpenRetimer({settings_.retimerNhiLocation, LaneAdapter, RetimerIndex}));
  const uint32_t version = DecimalVersion(TRY(ReadRetimerVersion(retimer)));
  (void)StoreVersion(version);
  return version;
}

EFI_STATUS RetimerFmp::RetimerFmpCheckImage(uint8_t, const void* image, size_t size,
                                            uint32_t* updatable) {
  const uint32_t answer = CheckAndRecord(image, size);
  if (updatable != nullptr)
    *updatable = answer;
  return EFI_SUCCESS;
}

// What is no retimer capsule at all does not count as an attempt.
uint32_t RetimerFmp::CheckAndRecord(const void* image, size_t size) {
  const Result<Capsule> capsule = CapsuleAt(image, size);
  if (!capsule)
    return IMAGE_UPDATABLE_INVALID;
  const Result<RetimerSections> sections = FindRetimerSections(*capsule);
  if (!sections)
    return IMAGE_UPDATABLE_INVALID_TYPE;

  const std::optional<Refusal> refusal = FindRefusal(*capsule, *sections, size);
  if (!refusal)
    return IMAGE_UPDATABLE_VALID;
  RecordUpdateAttempt(settings_, RetimerImageTypeGuid, {sections->version, refusal->attempt},
                      refusal->status);
  return refusal->updatable;
}

std::optional<RetimerFmp::Refusal> RetimerFmp::FindRefusal(const Capsule& capsule,
                                                           const RetimerSections& sections,
                                                           size_t imageSize) {
  if (sections.version < BuildRetimerDescriptor().LowestSupportedImageVersion) {
    return Refusal{IMAGE_UPDATABLE_INVALID_OLD, LAST_ATTEMPT_STATUS_ERROR_INCORRECT_VERSION,
                   EFI_UNSUPPORTED};
  }
  if (imageSize > LargestImage) {
    return Refusal{IMAGE_UPDATABLE_INVALID, LAST_ATTEMPT_STATUS_ERROR_INSUFFICIENT_RESOURCES,
                   EFI_OUT_OF_RESOURCES};
  }
  const std::array blocks{sections.nvmBlock, sections.parameterBlock};
  if (const EFI_STATUS status = VerifySignature(capsule.Body(), blocks); Failed(status)) {
    return Refusal{IMAGE_UPDATABLE_INVALID, StatusToLastAttemptStatus(status),
                   RefineSecurityViolation(status)};
  }
  if (Failed(NvmDataOf(sections.nvm)))
    return RefusalFor(LAST_ATTEMPT_STATUS_ERROR_INVALID_FORMAT);
  return RefusalFor(CheckUpdatePreconditions(capsule, settings_.softwareSmiPort));
}

std::optional<RetimerFmp::Refusal> RetimerFmp::RefusalFor(LAST_ATTEMPT_STATUS precondition) {
  switch (precondition) {
    case LAST_ATTEMPT_STATUS_SUCCESS:
      return std::nullopt;
    case LAST_ATTEMPT_STATUS_ERROR_INSUFFICIENT_RESOURCES:
      return Refusal{IMAGE_UPDATABLE_INVALID, precondition, EFI_OUT_OF_RESOURCES};
    case LAST_ATTEMPT_STATUS_ERROR_INCORRECT_VERSION:
      return Refusal{IMAGE_UPDATABLE_INVALID_OLD, precondition, EFI_INVALID_PARAMETER};
    case LAST_ATTEMPT_STATUS_ERROR_INVALID_FORMAT:
      return Refusal{IMAGE_UPDATABLE_INVALID_TYPE, precondition, EFI_INVALID_PARAMETER};
    case LAST_ATTEMPT_STATUS_ERROR_AUTH_ERROR:
      return Refusal{IMAGE_UPDATABLE_INVALID, precondition, EFI_ACCESS_DENIED};
    default:
      return Refusal{IMAGE_UPDATABLE_INVALID, precondition, EFI_ABORTED};
  }
}

EFI_STATUS RetimerFmp::RetimerFmpSetImage(uint8_t, const void* image, size_t size, const void*,
                                          Progress progress, char16_t**) {
  SendEcCommand1D(0);
  if (CheckAndRecord(image, size) != IMAGE_UPDATABLE_VALID)
    return EFI_UNSUPPORTED;
  const RetimerSections sections = TRY(FindRetimerSections(TRY(CapsuleAt(image, size))));

  ReportProgress(progress, Started);
  const EFI_STATUS status = UpdateAndRecord(sections, progress);
  ReportProgress(progress, Finished);
  return status;
}

EFI_STATUS RetimerFmp::UpdateAndRecord(const RetimerSections& sections, Progress progress) const {
  const SecureFlashSetupMode secureFlash;
  const DevFwCapsuleUpdate announcement;

  const Outcome outcome =
      Failed(secureFlash.Status()) ? secureFlash.Status() : WriteRetimer(sections, progress);
  const Result<uint32_t>& version = outcome.version;
  const EFI_STATUS status = version ? StoreVersion(*version) : version.Status();
  RecordUpdateAttempt(settings_, RetimerImageTypeGuid,
                      {version.ValueOr(sections.version),
                       outcome.attempt.value_or(StatusToLastAttemptStatus(status))},
                      RefineSecurityViolation(status));
  SendEcCommand1D(0);
  return status;
}

// A retimer that could not be opened or written is recorded as a plain failure: whatever the
// link reports, the cause lies in the device and not in the capsule.
RetimerFmp::Outcome RetimerFmp::WriteRetimer(const RetimerSections& sections,
                                             Progress progress) const {
  constexpr LAST_ATTEMPT_STATUS LinkFailure = LAST_ATTEMPT_STATUS_ERROR_UNSUCCESSFUL;
  RetimerPowerProtocol& powerService = *TRY(LocateProtocol<RetimerPowerProtocol>());
  RetimerUpdatePad.Write(1);
  Stall(SettleMicroseconds);
  const RetimerPower power{powerService};
  ReportProgress(progress, Powered);

  RetimerAccess retimer;
  const EFI_STATUS opened =
      retimer.OpenRetimer({settings_.retimerNhiLocation, LaneAdapter, RetimerIndex});
  if (Failed(opened))
    return {opened, LinkFailure};
  ReportProgress(progress, Opened);
  if (const EFI_STATUS written = WriteRetimerNvm(retimer, sections.nvm, progress, Opened, Written);
      Failed(written))
    return {written, LinkFailure};

  // The order to authenticate may go unacknowledged, so only the version shows that it arrived.
  const uint32_t version = DecimalVersion(TRY(ReadRetimerVersion(retimer)));
  if (!BringsVersion(sections, version))
    return EFI_DEVICE_ERROR;
  return version;
}

}  // namespace qyx::retimer
