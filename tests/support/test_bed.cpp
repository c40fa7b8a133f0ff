#include "tests/support/test_bed.h"

#include "platform/hardware/cpu.h"

namespace qyx {

Image& CurrentImage() { return *test::Bed().currentImage; }

void Panic(const char* reason) { test::Hang(std::string{"panic: "} + reason); }

namespace test {

TestBed* TestBed::current_ = nullptr;

namespace {

// Those that allocate or free memory, or events, which are memory. Apart, so that the check of
// every call makes no frame for the sanitizer to set up.
[[gnu::noinline]] bool UsesMemoryServices(std::string_view name) {
  static constexpr std::string_view Names[] = {"AllocatePool", "FreePool",    "AllocatePages",
                                               "FreePages",    "CreateEvent", "CreateEventEx",
                                               "CloseEvent"};
  return std::ranges::find(Names, name) != std::end(Names);
}

}  // namespace

void TestBed::HangWithoutBed() { Hang("firmware code runs without a TestBed"); }

TestBed::TestBed() {
  if (current_)
    Hang("there is a TestBed already");
  current_ = this;
  tables.Publish();
  dxeImage = {.handle = images.NewImage(), .systemTable = &tables.system};
  smmImage = {.handle = images.NewImage(), .systemTable = &tables.system, .smmTable = &tables.smm};
  smm.Publish();
  pcds.Publish();
}

TestBed::~TestBed() { current_ = nullptr; }

EFI_STATUS TestBed::Load(Image& image, const EntryPoint& entry) {
  const ScopedValue current{currentImage, &image};
  const StateNode* before = image.newestState;
  const EFI_TPL tpl = events.Tpl();
  const EFI_STATUS status = entry();
  if (events.Tpl() != tpl)
    ReportViolation("an entry point returned at TPL %zu", events.Tpl());
  while (Failed(status) && image.newestState != before)
    detail::DestroyNewestState();
  return status;
}

EFI_STATUS TestBed::LoadDxe(const EntryPoint& entry) { return Load(dxeImage, entry); }

EFI_STATUS TestBed::LoadSmm(const EntryPoint& entry) {
  if (smmLocked_)
    ReportViolation("an SMM driver is loaded after ready-to-lock");
  return Load(smmImage, entry);
}

void TestBed::Unload() {
  AsSmmImage(DestroyImageState);
  DestroyImageState();
}

TestBed::SmiScope::SmiScope(TestBed& bed)
    : bed_(bed),
      hidesMemory_(!bed.inSmi_ && (bed.smmLocked_ || bed.atRuntime_)),
      inSmi_(bed.inSmi_, true),
      image_(bed.currentImage, &bed.smmImage) {
  if (hidesMemory_)
    bed_.memory.HideBootServicesMemory(true);
}

TestBed::SmiScope::~SmiScope() {
  if (hidesMemory_)
    bed_.memory.HideBootServicesMemory(false);
}

SmiRegisters TestBed::RaiseSmi(uint8_t command, SmiRegisters registers, size_t cpu) {
  registers.rax = (registers.rax & ~uint64_t{0xFF}) | command;
  if (registers.rdx == 0)
    registers.rdx = SoftwareSmiPort;
  hardware.RaiseSoftwareSmi(SoftwareSmiPort, registers, cpu);
  return registers;
}

void TestBed::LockSmm() {
  events.SignalGroup(EFI_EVENT_GROUP_END_OF_DXE);
  RunInSmi([this] { smmProtocols.Install(EFI_SMM_END_OF_DXE_PROTOCOL::Guid, nullptr); });
  protocols.Install(EFI_DXE_SMM_READY_TO_LOCK_PROTOCOL::Guid, nullptr);
  // The last moment at which SMM drivers may copy what they need from boot services.
  smmProtocols.Install(EFI_SMM_READY_TO_LOCK_PROTOCOL::Guid, nullptr);
  smmLocked_ = true;
}

void TestBed::ReadyToBoot() {
  events.SignalGroup(EFI_EVENT_GROUP_READY_TO_BOOT);
  RunInSmi([this] { smmProtocols.Install(EDKII_SMM_READY_TO_BOOT_PROTOCOL::Guid, nullptr); });
}

void TestBed::ExitBootServices() {
  {
    const ScopedValue notifying{exitingBootServices_, true};
    events.SignalGroup(EFI_EVENT_GROUP_EXIT_BOOT_SERVICES);
  }
  RunInSmi([this] { smmProtocols.Install(EDKII_SMM_EXIT_BOOT_SERVICES_PROTOCOL::Guid, nullptr); });
  atRuntime_ = true;
}

void TestBed::FailService(std::string_view name, EFI_STATUS status, size_t nth, size_t count) {
  faults_.push_back({std::string{name}, status, nth - 1, count});
}

// When a call of `name` breaks the rules of the moment; null if it does not.
const char* TestBed::Misuse(std::string_view name, Phase phase, EFI_TPL highestTpl) const {
  if (phase == Phase::Smm)
    return currentImage != &smmImage ? "outside SMM" : nullptr;
  if (inSmi_)
    return "inside an SMI";
  if (phase == Phase::Boot && atRuntime_)
    return "after exit-boot-services";
  // UEFI 2.8, EVT_SIGNAL_EXIT_BOOT_SERVICES: the memory map must not change under the caller.
  if (exitingBootServices_ && UsesMemoryServices(name))
    return "from an exit-boot-services notification";
  if (events.Tpl() > highestTpl)
    return "at too high a TPL";
  return nullptr;
}

void TestBed::CheckMoment(std::string_view name, Phase phase, EFI_TPL highestTpl) const {
  if (const char* when = Misuse(name, phase, highestTpl))
    ReportViolation("%s is called %s", std::string{name}.c_str(), when);
}

EFI_STATUS TestBed::PlantedFault(std::string_view name) {
  for (Fault& fault : faults_) {
    if (fault.service != name || fault.callsToFail == 0)
      continue;
    if (fault.callsToSpare == 0) {
      --fault.callsToFail;
      return fault.status;
    }
    --fault.callsToSpare;
  }
  return EFI_SUCCESS;
}

size_t SweepAllocationFailures(
    const std::function<void(TestBed& bed, const std::function<void()>& arm)>& scenario) {
  for (size_t nth = 1;; ++nth) {
    TestBed bed;
    scenario(bed, [&] { bed.memory.FailAllocation(nth); });
    if (bed.memory.InjectedFailures() == 0)
      return nth - 1;
  }
}

size_t SweepAllocationFailures(const std::function<EFI_STATUS()>& operation) {
  FakeMemory& memory = Bed().memory;
  for (size_t nth = 1;; ++nth) {
    const size_t before = memory.AllocationCount();
    memory.FailAllocation(nth);
    const EFI_STATUS status = operation();
    const bool metFailure = memory.InjectedFailures() != 0;
    memory.StopFailing();
    if (status != (metFailure ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS))
      ReportViolation("status %#lx with allocation %zu set to fail", std::to_underlying(status),
                      nth);
    if (!metFailure || Succeeded(status))
      return nth - 1;
    if (memory.LiveAllocations(before) != 0)
      ReportViolation("%zu bytes leak when allocation %zu fails", memory.LiveBytes(before), nth);
  }
}

}  // namespace test
}  // namespace qyx
