// How the cost of sorting BootOrder grows. It is counted in variable reads, each of which is a trip
// to the variable store on a real machine.
#include <numeric>

#include "tests/bench/figures.h"
#include "tests/boot/boot_machine.h"

namespace qyx::test {
namespace {

// On a machine of its own, because the policy keeps the result of its first sort.
double ReadsToSort(size_t optionCount) {
  TestBed bed;
  BootMachine machine{bed};
  const std::array paths = {Path(node::Ipv6), Path(node::Ipv4), SataDisk(), Path(node::UsbClass)};
  Order order(optionCount);
  std::iota(order.begin(), order.end(), 0);
  for (const uint16_t number : order)
    machine.AddOption(number, paths[number % paths.size()]);
  Require(Succeeded(machine.Start()), "the policy starts");

  size_t reads = 0;
  bed.variables.onRead = [&](std::u16string_view, const EFI_GUID&) {
    ++reads;
    return EFI_SUCCESS;
  };
  const EFI_STATUS status = machine.policy->SortBootOrderByType(
      order.data(), order.size(), BootOrderPolicyProtocol::UefiSortMode);
  bed.variables.onRead = nullptr;
  Require(Succeeded(status) && order.front() == 3, "the first USB option is sorted to the front");
  return static_cast<double>(reads);
}

}  // namespace
}  // namespace qyx::test

int main() {
  using namespace qyx::test;
  ReportFigure("Variable reads to sort 100 boot options, against 10",
               ReadsToSort(100) / ReadsToSort(10), 12);
}
