// From an invalidation to the last Blt, through the toolkit and the window manager.
#include "tests/bench/frame_budget.h"
#include "tests/bench/repaint/sample_page.h"
#include "tests/support/fake_hii.h"
#include "tests/support/windows/window_bed.h"

namespace qyx::test {
namespace {

constexpr int Repetitions = 100;

struct Scene : WindowBed {
  Scene() : WindowBed{FullHd} {
    Pump();
    TakeSentAreas();
  }

  FakeHii hii;
  canvas::Frame& frame = **ShowSamplePage(FullHd);
};

void FullRepaint(benchmark::State& state) {
  Scene scene;
  const double copies = MeasureFrameCopies(state, [&] {
    scene.frame.Invalidate();
    scene.Pump();
  });
  Require(scene.TakeSentAreas() == std::vector(Repetitions, RectAt({}, FullHd)),
          "a full repaint sends the screen once");
  ReportFigure("Full repaint of 20 rows, in frame copies", copies, 10);
}
BENCHMARK(FullRepaint)->Iterations(Repetitions)->Unit(benchmark::kMillisecond);

void ChangeOneLabel(benchmark::State& state) {
  Scene scene;
  canvas::Control& label = *scene.frame.FindControl(u"Value");
  bool enabled = true;
  MeasureFrameCopies(state, [&] {
    enabled = !enabled;
    label.SetAttribute(u"text", enabled ? u"Enabled" : u"Disabled");
    scene.Pump();
  });
  const std::vector<Rect> sent = scene.TakeSentAreas();
  const Rect own = label.ScreenRect();
  double beyond = 0;
  for (const Rect& area : sent)
    beyond += area.Width() * area.Height() - own.Width() * own.Height();
  ReportFigure("Changing one label, in pixels sent beyond its rectangle", beyond / Repetitions, 0);
  Require(sent == std::vector(Repetitions, own), "changing a label repaints only its rectangle");
}
BENCHMARK(ChangeOneLabel)->Iterations(Repetitions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qyx::test
