// The work on a form set has to grow with its size, not with the square of it.
#include "formbrowser/browsing/changes.h"
#include "formbrowser/browsing/registry.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/submit.h"
#include "tests/bench/frame_budget.h"
#include "tests/formbrowser/support/form_bed.h"

namespace qyx::test {
namespace {

using namespace browser;
using namespace forms::ifr;

constexpr uint16_t FewQuestions = 500;
constexpr uint16_t ManyQuestions = 5000;
constexpr uint16_t QuestionsPerForm = 50;

// Each question has a default, and a condition on a question at the other end of the form set.
Ifr LargeFormSet(uint16_t questionCount) {
  Ifr forms;
  for (uint16_t first = 0; first < questionCount; first += QuestionsPerForm) {
    Ifr questions;
    for (uint16_t offset = first; offset < first + QuestionsPerForm; ++offset) {
      const auto id = static_cast<EFI_QUESTION_ID>(offset + 1);
      questions += SuppressIf(EqIdVal(questionCount - offset, 2))
                       .With(Numeric({.id = id, .store = 1, .offset = offset}).With(Default(1)));
    }
    forms += Form(first + 1).With(questions);
  }
  return FormSet(TestGuid(1)).With(VarStore(1, TestGuid(2), "Block", questionCount), forms);
}

// Seconds for each step.
struct Costs {
  double load = 1e9;
  double defaults = 1e9;
  double submit = 1e9;
};

class Scene {
 public:
  Scene(FormBed& forms, uint16_t questionCount) : driver_(forms.AddDriver()) {
    driver_.block.resize(questionCount);
    driver_.Publish(LargeFormSet(questionCount));
  }

  // The fastest of all runs counts, which leaves out the other work of the machine.
  void Run() {
    auto measure = [](double& fastest, auto step) { fastest = std::min(fastest, SecondsOf(step)); };
    std::ranges::fill(driver_.block, 0);
    FormSetRecord* formSet = nullptr;
    measure(fastest.load, [&] { formSet = *LoadFormSet(driver_.hiiHandle, EFI_GUID{}); });
    measure(fastest.defaults, [&] {
      (void)ExtractDefault(formSet, nullptr, BrowserScope::FormSet, {});
      UpdateValueChangedFlags(formSet, nullptr, BrowserScope::FormSet);
    });
    measure(fastest.submit, [&] { (void)SubmitForm(formSet, nullptr, BrowserScope::FormSet); });
    Require(driver_.block == Blob(driver_.block.size(), 1), "every default reaches the driver");
    UnloadFormSet(*formSet);
  }

  Costs fastest;

 private:
  FormDriver& driver_;
};

// One size at a time: the HII database's own work grows with all that it holds.
Costs Measure(uint16_t questionCount) {
  constexpr int Runs = 5;
  FormBed forms;
  Scene scene{forms, questionCount};
  for (int run = 0; run < Runs; ++run)
    scene.Run();
  return scene.fastest;
}

void TenTimesTheQuestions(benchmark::State& state) {
  Costs few;
  Costs many;
  auto keepFastest = [](Costs& best, const Costs& next) {
    best = {std::min(best.load, next.load), std::min(best.defaults, next.defaults),
            std::min(best.submit, next.submit)};
  };
  for (auto _ : state) {
    keepFastest(few, Measure(FewQuestions));
    keepFastest(many, Measure(ManyQuestions));
  }
  auto check = [&](const char* name, double Costs::* step) {
    const double factor = state.counters[name] = many.*step / few.*step;
    std::printf("%s: %.2f ms and %.2f ms\n", name, few.*step * 1e3, many.*step * 1e3);
    Require(factor <= 12, "ten times the questions cost at most twelve times as much");
  };
  check("load", &Costs::load);
  check("defaults", &Costs::defaults);
  check("submit", &Costs::submit);
}
BENCHMARK(TenTimesTheQuestions)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qyx::test
