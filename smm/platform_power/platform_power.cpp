#include "smm/platform_power/platform_power.h"

#include "include/platform_nvs.h"
#include "include/platform_power.h"
#include "library/chipset/post_code.h"
#include "library/chipset/timer.h"
#include "library/variable/variable.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/protocol.h"
#include "smm/platform_power/hybrid_graphics.h"
#include "smm/platform_power/registers.h"

namespace qyx::platform_power {
namespace {

constexpr uint32_t EntryPostCode = 0xA2;
constexpr uint8_t UnknownApmPortsEvent = 0x46;
constexpr uint64_t ResetDelayMicroseconds = 3'000'000;

void Announce(const EFI_GUID& notification) {
  EFI_HANDLE handle = nullptr;
  (void)InstallProtocol(handle, notification);
}

void Reset() {
  ResetControl.Write(FullReset);
  Halt();
}

void EFIAPI DelayedResetHandler(EFI_HANDLE) {
  PmTimerStall(ResetDelayMicroseconds);
  Reset();
}

void EFIAPI NewCenturyHandler(EFI_HANDLE) { AdvanceCentury(); }

template <typename Protocol, typename Member>
void RegisterPchSmi(Member Protocol::* source, PchSmiHandler handler) {
  uint64_t context = 0;
  if (auto* dispatcher = FindProtocol<Protocol>())
    (void)(dispatcher->*source)(dispatcher, handler, &context);
}

}  // namespace

void RunHook(const EFI_GUID& hook) {
  if (auto* protocol = static_cast<PowerHookProtocol*>(LocateProtocol(hook).ValueOr(nullptr)))
    protocol->Run(protocol);
}

EFI_STATUS OemSvcPowerButton() {
  RunHook(PowerButtonHookGuid);
  return EFI_UNSUPPORTED;
}

EFI_STATUS Driver::Start() {
  TRY(StartLibraries());
  ReportPostCode(EntryPostCode);
  options_ = TRY(Options::Load());
  smram_ = TRY(SmramMap::Load());
  TRY(chipsetState_.Start(options_.hasPegGraphics));
  Pm1Status.Or(RtcEvent);
  // The last step that may fail, because the PCH's dispatchers cannot take a handler back.
  const auto* sleepDispatcher = TRY(LocateProtocol<EFI_SMM_SX_DISPATCH2_PROTOCOL>());

  RegisterButtonAndSoftwareSmis();
  FindNvsArea();
  RegisterAcpiHooks();
  RegisterOption121Notifications();
  SetPcieWakeDisable();
  if (settings_.newCentury)
    RegisterPchSmi(&PchSmiDispatchProtocol::RegisterNewCentury, NewCenturyHandler);
  RegisterSleepHandlers(*sleepDispatcher);
  (void)UpdateCpuFeatures();
  RegisterPchSmi(&EcEventDispatchProtocol::RegisterEcEvent, StateThunk<&Driver::EcEventHandler>);
  RegisterPchSmi(&PchSmiDispatchProtocol::RegisterDelayedReset, DelayedResetHandler);
  return EFI_SUCCESS;
}

EFI_STATUS Driver::StartLibraries() {
  TRY(PostCodeLibConstructor());
  TRY(EcLibConstructor());
  TRY(WaypointLibConstructor());
  if (settings_.option121 == Option121Source::Setup)
    TRY(VarLibConstructor());
  SelectApmPorts();
  return EFI_SUCCESS;
}

void Driver::SelectApmPorts() {
  constexpr uint8_t Usual = 1;
  constexpr uint8_t Alternative = 2;
  const uint8_t choice = settings_.oem.selectApmPorts();
  if (choice == Alternative)
    apmPorts_ = {.control = 0xB0, .status = 0xB1};
  else if (choice != Usual)
    CmosLogEcError(UnknownApmPortsEvent);
}

// The protocol lies in memory that the operating system takes over, so only its pointer is kept.
void Driver::FindNvsArea() {
  const auto* nvs = LocateBootProtocol<PlatformNvsAreaProtocol>().ValueOr(nullptr);
  if (nvs != nullptr && smram_.IsOutside({AddressOf(nvs->area), PlatformNvsAreaProtocol::AreaSize}))
    nvsArea_ = nvs->area;
}

void Driver::RegisterButtonAndSoftwareSmis() {
  if (const auto* button = FindProtocol<EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL>()) {
    EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT context{EfiPowerButtonEntry};
    EFI_HANDLE handle = nullptr;
    (void)button->Register(button, StateThunk<&Driver::PowerButtonHandler>, &context, &handle);
  }
  (void)resetSmi_.Register<&Driver::ResetSwSmiHandler>(ResetSwSmi);
  if (settings_.hybridGraphics && settings_.graphicsModeSmi)
    (void)graphicsModeSmi_.Register<&Driver::GraphicsModeSwSmiHandler>(GraphicsModeSwSmi);
}

void Driver::RegisterOption121Notifications() {
  if (GetSetupOption121(settings_.option121) == DefaultSetupOption121)
    return;
  if (settings_.holdOption121Service) {
    if (IsProtocolInstalled(Option121Service))
      HoldOption121Service();
    else
      (void)option121Arrival_.Register<&Driver::HoldOption121Service>(Option121Service);
  }
  (void)option121Request_.Register<&Driver::AnswerOption121Request>(Option121Request);
}

void Driver::HoldOption121Service() {
  option121Service_ = LocateProtocol(Option121Service).ValueOr(nullptr);
}

void Driver::AnswerOption121Request() { Announce(Option121Answer); }

EFI_STATUS Driver::PowerButtonHandler(EFI_HANDLE, const void*, void*, size_t*) {
  if (settings_.oem.powerButton() == EFI_SUCCESS)
    return EFI_SUCCESS;
  Pm1Status.Write(PowerButtonEvent);
  const uint32_t control = SleepType.With(Pm1Control.Read(), SoftOffSleepType) & ~SleepEnable;
  Pm1Control.Write(control);
  Pm1Control.Write(control | SleepEnable);
  return EFI_SUCCESS;
}

EFI_STATUS Driver::ResetSwSmiHandler() {
  if (settings_.oem.reset() != EFI_SUCCESS) {
    Announce(ResetNotify);
    Reset();
  }
  return EFI_SUCCESS;
}

EFI_STATUS Driver::GraphicsModeSwSmiHandler() { return StoreGraphicsMode(); }

}  // namespace qyx::platform_power
