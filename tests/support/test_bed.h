// The firmware that drivers meet in host tests, fuzz harnesses and benchmarks. See tests/README.md.
#pragma once

#include <string_view>

#include "platform/runtime/guard.h"
#include "platform/runtime/image.h"
#include "tests/support/blob.h"
#include "tests/support/events.h"
#include "tests/support/hardware.h"
#include "tests/support/images.h"
#include "tests/support/memory.h"
#include "tests/support/pcds.h"
#include "tests/support/protocols.h"
#include "tests/support/runtime.h"
#include "tests/support/smm.h"
#include "tests/support/tables.h"
#include "tests/support/variables.h"
#include "tests/support/violation.h"

namespace qyx::test {

// One at a time. Code that a test calls directly runs as part of the DXE image.
class TestBed : Pinned {
 public:
  using EntryPoint = std::function<EFI_STATUS()>;

  TestBed();
  // Takes back all memory but runs no destructors, as a machine that is switched off.
  ~TestBed();

  // Run an entry point. If it fails, the image state that it made is destroyed.
  EFI_STATUS LoadDxe(const EntryPoint& entry);
  EFI_STATUS LoadSmm(const EntryPoint& entry);
  // Destroys the state of both images, to show that it gives back all it holds.
  void Unload();

  // Raises a software SMI from processor `cpu` and returns its registers afterwards. AL is set to
  // `command`, and DX to the command port unless the test gives RDX a value.
  SmiRegisters RaiseSmi(uint8_t command, SmiRegisters registers = {}, size_t cpu = 0);

  // Runs `action` as a handler would be run, under the same rules.
  decltype(auto) RunInSmi(auto&& action) {
    const SmiScope scope{*this};
    return action();
  }
  // Runs `action` as the entry point of an SMM driver would be: boot services are still allowed.
  decltype(auto) AsSmmImage(auto&& action) {
    const ScopedValue image{currentImage, &smmImage};
    return action();
  }

  // The milestones of a boot, in their order.
  void LockSmm();  // End of DXE, then ready-to-lock in both databases.
  void ReadyToBoot();
  void ExitBootServices();

  bool InSmi() const { return inSmi_; }
  bool AtRuntime() const { return atRuntime_; }

  // Makes a service fail, by the name of its table member, such as "CreateEventEx" or
  // "SmmInstallProtocolInterface": the `nth` call from now on and `count - 1` more after it.
  void FailService(std::string_view name, EFI_STATUS status, size_t nth = 1, size_t count = 1);

  FakeMemory memory;
  FakeEvents events;
  FakeProtocols protocols;
  FakeProtocols smmProtocols;
  FakeVariables variables;
  FakePcds pcds;
  FakeRuntime runtime;
  FakeImages images;
  FakeTables tables;
  FakeSmm smm;
  FakeHardware hardware;
  board::Devices& devices = hardware.devices;

  Image dxeImage;
  Image smmImage;
  Image* currentImage = &dxeImage;

  // For services and fakes: checks that `name` may be called now, and gives the status that
  // FailService has in store for the call.
  enum class Phase { Boot, Runtime, Smm };
  [[gnu::always_inline]] EFI_STATUS EnterService(std::string_view name, Phase phase,
                                                 EFI_TPL highestTpl = TPL_NOTIFY) {
    // Every service call comes here, thousands for one fuzz input, and nearly all at a moment
    // when any service may be called: the fields tell that at once, and only a call that may
    // break a rule goes on to the checks that name it.
    if (phase == Phase::Smm ? currentImage != &smmImage
                            : (inSmi_ || atRuntime_ || exitingBootServices_ ||
                               events.Tpl() > highestTpl)) [[unlikely]]
      CheckMoment(name, phase, highestTpl);
    return faults_.empty() ? EFI_SUCCESS : PlantedFault(name);
  }

 private:
  class SmiScope : Pinned {
   public:
    explicit SmiScope(TestBed& bed);
    ~SmiScope();

   private:
    TestBed& bed_;
    bool hidesMemory_;
    ScopedValue<bool> inSmi_;
    ScopedValue<Image*> image_;
  };

  struct Fault {
    std::string service;
    EFI_STATUS status;
    size_t callsToSpare;
    size_t callsToFail;
  };

  // Apart from Bed(): the message's string would give each call a stack frame for the sanitizer
  // to set up, though it is hardly ever made.
  [[noreturn, gnu::noinline, gnu::cold]] static void HangWithoutBed();

  EFI_STATUS Load(Image& image, const EntryPoint& entry);
  const char* Misuse(std::string_view name, Phase phase, EFI_TPL highestTpl) const;
  // Reports the call if Misuse finds that it breaks a rule. Out of the way of every call, as only
  // a call at an odd moment comes here.
  [[gnu::noinline, gnu::cold]] void CheckMoment(std::string_view name, Phase phase,
                                                EFI_TPL highestTpl) const;
  [[gnu::noinline]] EFI_STATUS PlantedFault(std::string_view name);

  friend TestBed& Bed();
  static TestBed* current_;

  std::vector<Fault> faults_;
  bool exitingBootServices_ = false;
  bool inSmi_ = false;
  bool smmLocked_ = false;
  bool atRuntime_ = false;
};

// The one that exists now. Inline, as every service and device access asks for it.
inline TestBed& Bed() {
  if (!TestBed::current_) [[unlikely]]
    TestBed::HangWithoutBed();
  return *TestBed::current_;
}

// What a member of a fake DXE protocol begins with: `TRY(EnterProtocol("Blt"))`.
inline EFI_STATUS EnterProtocol(std::string_view member) {
  return Bed().EnterService(member, TestBed::Phase::Boot);
}

// Runs `scenario` with its first allocation failing, then its second, and so on until it gets
// through without meeting the failure. Each run has a new bed, so none may exist at the call. The
// scenario prepares what it needs and then calls `arm`, from where on allocations are counted.
// Returns the number of runs that met a failure.
size_t SweepAllocationFailures(
    const std::function<void(TestBed& bed, const std::function<void()>& arm)>& scenario);

// The same for an operation that can be tried again on the current bed: until it succeeds, each
// attempt must fail with EFI_OUT_OF_RESOURCES and leak nothing.
size_t SweepAllocationFailures(const std::function<EFI_STATUS()>& operation);

}  // namespace qyx::test
