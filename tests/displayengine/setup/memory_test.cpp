// The engine when memory runs out. It has a binary of its own, as a sweep of a whole page takes
// long.
#include "tests/displayengine/setup/setup_test.h"

namespace qyx::test {
namespace {

// Opening a form, with each of its allocations failing in turn. The settings stay as they were,
// and once memory is back the same form opens and shows them.
TEST(EngineMemory, EachAllocationOfOpeningAFormMayFail) {
  SetupBed setup;
  setup.driver.block = {5};
  const ifr::Ifr forms =
      setup.FormSet().With(ifr::Form(1).With(ifr::Goto({setup.driver.Id(u"More"), 0, 9}, 2)),
                           ifr::Form(2).With(ifr::Numeric(setup.Ask(0, u"Count"))));
  const auto formShown = [&] {
    const PageDisplayRecord* page = setup.bed.protocols.Find<BrowserServiceProtocol>()->currentPage;
    return page != nullptr ? page->formId : 0;
  };
  // Back on the first form, whatever the failure left.
  const auto recover = [&] {
    if (setup.firmware.IsRunning() && formShown() != 1)
      setup.Press({SCAN_ESC});
    if (!setup.firmware.IsRunning())
      setup.Show(forms);
    ASSERT_EQ(formShown(), 1);
  };
  setup.Show(forms);
  size_t nth = 0;
  bool metFailure = true;
  while (metFailure) {
    setup.bed.memory.FailAllocation(++nth);
    setup.Press({Enter});
    metFailure = setup.bed.memory.InjectedFailures() != 0;
    setup.bed.memory.StopFailing();
    ASSERT_EQ(setup.driver.block, Blob{5}) << nth;
    recover();
    // A visit costs as much as the failed one, so only every eighth run makes one.
    if (nth % 8 == 0 || !metFailure) {
      setup.Press({Enter});
      ASSERT_EQ(setup.ValueOf(u"Count"), u"5") << nth;
      setup.Press({SCAN_ESC});
    }
  }
  EXPECT_GT(nth, 100u);
}

// The engine's entry, with each of its allocations failing in turn: it serves afterwards, or it
// has left nothing installed.
TEST(EngineMemory, AStartWithoutMemoryLeavesNothingOrAWholeEngine) {
  size_t nth = 0;
  bool metFailure = true;
  while (metFailure) {
    SetupBed setup{{.startsEngine = false}};
    setup.driver.block = {5};
    setup.bed.memory.FailAllocation(++nth);
    const EFI_STATUS status = setup.StartEngine();
    metFailure = setup.bed.memory.InjectedFailures() != 0;
    setup.bed.memory.StopFailing();
    ASSERT_THAT(status, testing::AnyOf(EFI_SUCCESS, EFI_OUT_OF_RESOURCES)) << nth;
    ASSERT_EQ(setup.bed.protocols.Has(DisplayEngineProtocol::Guid), Succeeded(status)) << nth;
    if (Failed(status))
      continue;
    setup.Show(setup.FormSet().With(ifr::Form(1).With(ifr::Numeric(setup.Ask(0, u"Count")))));
    ASSERT_EQ(setup.ValueOf(u"Count"), u"5") << nth;
  }
  EXPECT_GT(nth, 5u);
}

}  // namespace
}  // namespace qyx::test
