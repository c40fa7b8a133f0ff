// What the cursor costs those who draw under it.
#include "tests/bench/frame_budget.h"
#include "tests/setuppointer/pointer_bed.h"

namespace qyx::pointer {
namespace {

constexpr int Repetitions = 100;

void FullScreenBlt(benchmark::State& state) {
  PointerBed scene;
  test::FakeGraphics bare{{{1920, 1080}}};
  test::Require(Succeeded(scene.Start()), "the pointer starts");
  std::vector<Pixel> picture(bare.frame.size(), Pixel{1, 2, 3});
  auto secondsOn = [&](test::FakeGraphics& display) {
    return test::SecondsOf([&] {
      (void)display.Blt(&display, picture.data(), EfiBltBufferToVideo, 0, 0, 0, 0, 1920, 1080, 0);
    });
  };

  double hooked = 1e9;
  double unhooked = 1e9;
  for (auto _ : state) {
    hooked = std::min(hooked, secondsOn(scene.display));
    unhooked = std::min(unhooked, secondsOn(bare));
  }
  test::ReportFigure("Full-screen Blt under the cursor, in bare ones", hooked / unhooked, 2.5);
}
BENCHMARK(FullScreenBlt)->Iterations(Repetitions)->Unit(benchmark::kMillisecond);

void MoveAndRest(benchmark::State& state) {
  PointerBed scene;
  test::Require(Succeeded(scene.Start()), "the pointer starts");
  const Rect& cursor = scene.pointer->cursorOverlay.rectangle;
  // One pixel to the right: the old place and the new one.
  const double dirty = (cursor.Width() + 1) * cursor.Height();
  double beyond = 0;
  double atRest = 0;
  for (auto _ : state) {
    scene.display.transfers.clear();
    scene.MoveTo({cursor.left + 1, cursor.top});
    beyond += scene.display.PixelsWritten() - dirty;
    scene.display.transfers.clear();
    scene.Poll();
    atRest += scene.display.PixelsWritten();
  }
  test::ReportFigure("Moving the cursor, in pixels sent beyond its dirty rectangle",
                     beyond / Repetitions, 0);
  test::ReportFigure("A poll without movement, in pixels sent", atRest / Repetitions, 0);
  test::Require(beyond == 0 && atRest == 0,
                "a move sends only its dirty rectangle, and a poll at rest nothing");
}
BENCHMARK(MoveAndRest)->Iterations(Repetitions)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qyx::pointer
