// The input plays the router: each of its records is a descriptor's status and the frame's data
// dword, and is delivered when the driver waits.
#include "board/update/host_router_services.h"
#include "tests/support/test_bed.h"
#include "update/retimer_fmp/link/retimer_nvm.h"

using namespace qyx;

namespace {

class HostileRouter {
 public:
  explicit HostileRouter(ByteSpan input)
      : input_(input), recordsLeft_(input.size() / sizeof(Record)) {}

  // Takes the place of the receive ring's registers.
  bool Access(board::BusAccess& access) {
    const uint64_t offset = access.address - board::HostRouter::Bar.base;
    if (offset == ReceiveBase)
      ring_ = PointerTo<Descriptor>(access.value);
    if (offset == ReceiveIndex && access.IsWrite())
      consumer_ = access.value;
    return false;
  }

  // Once the input has no record left the router is silent, and a poll is only a tick of its
  // clock. The driver polls a silent ring to its timeout thousands of times for one input, so
  // that path is kept short and out of the coverage, where it could find nothing.
  [[clang::no_sanitize("coverage")]] EFI_STATUS Stall(size_t microseconds) {
    constexpr size_t RingPoll = 2000;
    if (microseconds == RingPoll && recordsLeft_ != 0)
      Deliver();
    return EFI_SUCCESS;
  }

 private:
  using Record = std::array<uint32_t, 2>;
  struct Descriptor {
    uint32_t* frame;
    uint32_t status;
  };
  static constexpr uint64_t ReceiveBase = 0x8000;
  static constexpr uint64_t ReceiveIndex = 0x8008;
  static constexpr size_t Slots = 13;

  [[gnu::noinline]] void Deliver() {
    --recordsLeft_;
    const Record record = *input_.Read<Record>();
    Descriptor& descriptor = ring_[(consumer_ + 1) % Slots];
    descriptor.status = record[0];
    descriptor.frame[3] = record[1];
  }

  ByteReader input_;
  size_t recordsLeft_;
  Descriptor* ring_ = nullptr;
  size_t consumer_ = 0;
};

// The driver polls the ring thousands of times for one input, so the stall reaches the router
// directly rather than by a lookup of image state at every poll.
HostileRouter* router = nullptr;

[[clang::no_sanitize("coverage")]] EFI_STATUS EFIAPI Stall(size_t microseconds) {
  return router->Stall(microseconds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::TestBed bed;
  board::HostRouter& model = bed.devices.hostRouter;
  model.faults.silentFrom = 0;
  VERIFY(Succeeded(StartOnce<board::HostRouterServices>(model)));
  HostileRouter hostile{ByteSpan{data, size}};
  router = &hostile;
  bed.hardware.Intercept([&hostile](auto& access) { return hostile.Access(access); });
  bed.tables.boot.Stall = Stall;

  const test::LeakCheck leaks;
  retimer::RetimerAccess access;
  if (Succeeded(access.OpenRetimer({board::HostRouter::Location, 1, 1})))
    (void)retimer::WriteRetimerNvm(access, test::Join(4u, test::Blob(68)), nullptr, 0, 0);
  access.CloseRetimer();
  VERIFY(!model.IsPowerForced() && !model.IsAnyRingEnabled());
  return 0;
}
