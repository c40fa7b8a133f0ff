// From a key to the last Blt, through form browser, display engine, window manager and pointer.
#include "tests/bench/frame_budget.h"
#include "tests/displayengine/setup/bed/setup_bed.h"

namespace qyx::test {
namespace {

namespace ifr = forms::ifr;

constexpr int Repetitions = 60;
constexpr size_t ScreenPixels = size_t{FullHd.width} * FullHd.height;

// Down and up in turn.
auto Seesaw(SetupBed& setup) {
  return [&setup, down = false] mutable { setup.Press({(down = !down) ? SCAN_DOWN : SCAN_UP}); };
}

void PageSwitch(benchmark::State& state) {
  SetupBed setup;
  setup.EnterSetup();
  // Both ways count: the two pages differ.
  auto seesaw = Seesaw(setup);
  const double copies = MeasureFrameCopies(state,
                                           [&] {
                                             seesaw();
                                             seesaw();
                                           }) /
                        2;
  state.counters["frame_copies"] = copies;
  ReportFigure("Page switch, in frame copies", copies, 15);
}
BENCHMARK(PageSwitch)->Iterations(Repetitions)->Unit(benchmark::kMillisecond)->UseRealTime();

void MoveSelection(benchmark::State& state) {
  SetupBed setup;
  setup.EnterSetup();
  setup.Press({SCAN_DOWN, SCAN_RIGHT});
  setup.display.transfers.clear();
  const double copies = MeasureFrameCopies(state, Seesaw(setup));
  const double share = 1.0 * setup.display.PixelsWritten() / Repetitions / ScreenPixels;
  Require(share > 0, "moving the selection shows");
  ReportFigure("Moving the selection, in frame copies", copies, 3);
  ReportFigure("Moving the selection, in % of the screen sent", 100 * share, 25);

  setup.display.transfers.clear();
  setup.Wait(std::chrono::seconds{3});
  ReportFigure("A page at rest for 3 s, in pixels sent", setup.display.PixelsWritten(), 0);
  Require(setup.display.transfers.empty(), "a page at rest sends nothing");
}
BENCHMARK(MoveSelection)->Iterations(Repetitions)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fastest of some changes of a value, each of which builds the whole page again.
double SecondsToShowRows(uint16_t count) {
  SetupBed setup;
  setup.driver.block.resize(count);
  ifr::Ifr rows;
  for (uint16_t row = 0; row < count; ++row)
    rows += ifr::Numeric(setup.Ask(row, u"A setting", u"What the setting does."), {.step = 1});
  setup.Show(setup.FormSet().With(ifr::Form(1).With(rows)));
  double fastest = 1e9;
  for (int repetition = 0; repetition < 10; ++repetition)
    fastest = std::min(fastest, SecondsOf([&] { setup.Press({SCAN_F6}); }));
  return fastest;
}

void LongPage(benchmark::State& state) {
  double ratio = 0;
  for (auto _ : state) {
    const double shortPage = SecondsToShowRows(50);
    ratio = state.counters["ratio"] = SecondsToShowRows(500) / shortPage;
  }
  ReportFigure("A page of 500 rows against one of 50", ratio, 12);
}
BENCHMARK(LongPage)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace qyx::test
