// The hardware backend of the host: the board's device models, and a scriptable processor.
#pragma once

#include <functional>
#include <list>
#include <map>

#include "board/devices/devices.h"
#include "platform/hardware/backend.h"
#include "tests/support/blob.h"

namespace qyx::test {

// An access goes to the first that claims it: an interceptor, a mapped range, an entry of `msrs`,
// the models, or allocated memory. If none does, it is a violation.
class FakeHardware {
 public:
  FakeHardware();
  ~FakeHardware();
  FakeHardware(const FakeHardware&) = delete;

  board::Devices& devices;

  // Sees every access first, the newest interceptor before the others. True claims it.
  using Interceptor = std::function<bool(board::BusAccess& access)>;
  void Intercept(Interceptor interceptor) { interceptors_.push_front(std::move(interceptor)); }

  // Registers that just hold what is written, zero at first.
  std::span<uint8_t> Map(board::BusSpace space, uint64_t address, size_t size);

  // Every access but the bulk reads of mapped memory. It stops growing at `traceLimit`.
  std::vector<board::BusAccess> trace;
  size_t traceLimit = 1 << 20;
  std::vector<uint64_t> WritesTo(board::BusSpace space, uint64_t address) const;
  std::vector<uint64_t> WritesToPort(uint16_t port) const {
    return WritesTo(board::BusSpace::Port, port);
  }

  std::map<uint32_t, uint64_t> msrs;
  // By leaf and subleaf; others read as zeros.
  std::map<std::pair<uint32_t, uint32_t>, CpuidResult> cpuid;
  // What RDRAND gives, or false for "not ready". A fixed sequence unless it is replaced.
  std::function<bool(uint64_t& value)> random;
  bool interruptsEnabled = true;
  size_t currentCpu = 0;  // Differs from 0 while a procedure runs on another processor.
  size_t halts = 0;
  size_t cacheFlushes = 0;

  // For the backend.
  uint64_t Access(board::BusAccess access);
  void CopyFromMemory(uint64_t address, std::span<uint8_t> destination);
  void RaiseSoftwareSmi(uint16_t port, SmiRegisters& registers, size_t cpu);

 private:
  struct Range {
    board::BusSpace space;
    uint64_t address;
    Blob bytes;
  };

  uint8_t* Mapped(board::BusSpace space, uint64_t address, size_t size);
  bool Route(board::BusAccess& access);

  std::list<Interceptor> interceptors_;
  std::list<Range> ranges_;
  uint8_t smiPorts_[2] = {};  // Command and data.
};

// Whether the models that the next bed gets hold what newly made ones hold, in every byte that
// making them sets: nothing that a bed did may reach the next one. Only between beds.
bool NextDevicesAreNew();

}  // namespace qyx::test
