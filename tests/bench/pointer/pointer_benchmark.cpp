// What the cursor costs those who draw under it.
#include "tests/bench/counted.h"
#include "tests/bench/frame_budget.h"
#include "tests/setuppointer/pointer_bed.h"

namespace qyx::pointer {
namespace {

constexpr int Repetitions = 100;

using Pixel = test::FakeGraphics::Pixel;
constexpr size_t PagePixels = 4096 / sizeof(Pixel);

// The host's copy runs several times slower at some distances between source and destination, so
// the caller's picture is tried at several places: each of the first nine pixels of an allocation,
// and the start of a page.
struct Pictures {
  explicit Pictures(size_t pixels) : room(pixels + 2 * PagePixels, Pixel{1, 2, 3}) {
    for (size_t offset = 0; offset <= 8; ++offset)
      places.push_back(room.data() + offset);
    const auto address = reinterpret_cast<uintptr_t>(room.data());
    places.push_back(room.data() + (-address % 4096) / sizeof(Pixel));
  }

  std::vector<Pixel> room;
  std::vector<Pixel*> places;
};

void FullScreen(test::FakeGraphics& display, Pixel* picture) {
  (void)display.Blt(&display, picture, EfiBltBufferToVideo, 0, 0, 0, 0, 1920, 1080, 0);
}

void FullScreenBlt(benchmark::State& state) {
  PointerBed scene;
  test::FakeGraphics bare{{{1920, 1080}}};
  test::Require(Succeeded(scene.Start()), "the pointer starts");
  const Pictures pictures{bare.frame.size()};
  std::vector<double> hooked(pictures.places.size(), 1e9);
  std::vector<double> unhooked(pictures.places.size(), 1e9);
  for (auto _ : state) {
    for (size_t place = 0; place < pictures.places.size(); ++place) {
      Pixel* picture = pictures.places[place];
      hooked[place] =
          std::min(hooked[place], test::SecondsOf([&] { FullScreen(scene.display, picture); }));
      unhooked[place] =
          std::min(unhooked[place], test::SecondsOf([&] { FullScreen(bare, picture); }));
    }
  }
  double worst = 0;
  for (size_t place = 0; place < pictures.places.size(); ++place)
    worst = std::max(worst, hooked[place] / unhooked[place]);
  // Two frame copies (into the shadow, and out to the screen) and the cursor's strip.
  test::ReportFigure("Full-screen Blt under the cursor, in bare ones, worst of ten placements",
                     worst, 2.2, 2.0);
}
BENCHMARK(FullScreenBlt)->Iterations(Repetitions / 4)->Unit(benchmark::kMillisecond);

void CountedFullScreenBlt(benchmark::State& state) {
  PointerBed scene;
  test::FakeGraphics bare{{{1920, 1080}}};
  test::Require(Succeeded(scene.Start()), "the pointer starts");
  const Pictures pictures{bare.frame.size()};
  Pixel* picture = pictures.places.front();
  for (auto _ : state) {
    const auto counts = test::CountActions("CountedFullScreenBlt",
                                           {{"hooked", [&] { FullScreen(scene.display, picture); }},
                                            {"bare", [&] { FullScreen(bare, picture); }}});
    if (!counts)
      continue;
    const test::Counts& withCursor = counts->at("hooked");
    const test::Counts& without = counts->at("bare");
    const double pixels = bare.frame.size();
    // The host's copy takes more instructions a byte for a few megabytes than for a whole frame,
    // so this follows the sizes of the copies as well as the bytes; bytes moved are the measure.
    test::ReportFigure("Full-screen Blt under the cursor, in bare ones of instructions counted",
                       withCursor.instructions / without.instructions, test::None, 2.0);
    test::ReportFigure("Full-screen Blt under the cursor, in bare ones of bytes moved",
                       withCursor.bytesMoved / without.bytesMoved, 2.1, 2.0);
    test::ReportFigure("Full-screen Blt under the cursor, bytes moved per screen pixel",
                       withCursor.bytesMoved / pixels, 16.8, 16);
    test::ReportFigure("Full-screen bare Blt, bytes moved per screen pixel",
                       without.bytesMoved / pixels, 8, 8);
  }
}
BENCHMARK(CountedFullScreenBlt)->Iterations(1)->Unit(benchmark::kMillisecond);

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
