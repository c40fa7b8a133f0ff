// The work on a form set has to grow with its size, not with the square of it.
#include <malloc.h>

#include <ctime>

#include "formbrowser/values/changes.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/registry.h"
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

// On a busy machine the longer run is always interrupted and the shorter one seldom, so the time
// on the wall would exaggerate the factor between them.
double ProcessorSecondsOf(auto action) {
  auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
  };
  const double start = now();
  action();
  return now() - start;
}

// Seconds for each step.
struct Costs {
  double load = 1e9;
  double defaults = 1e9;
  double submit = 1e9;
};

// The cost of one form set, as the mean of as many as make up ManyQuestions. One small form set
// alone would run from the processor's cache, which the large one cannot.
Costs Measure(uint16_t questionCount) {
  FormBed forms;
  std::vector<FormDriver*> drivers(ManyQuestions / questionCount);
  for (FormDriver*& driver : drivers) {
    driver = &forms.AddDriver();
    driver->block.resize(questionCount);
    driver->Publish(LargeFormSet(questionCount));
  }
  auto forEachLoaded = [&](auto step) {
    const double seconds =
        ProcessorSecondsOf([&] { std::ranges::for_each(Browser().run.loadedFormSets, step); });
    return seconds / drivers.size();
  };

  Costs costs;
  costs.load = ProcessorSecondsOf([&] {
                 for (const FormDriver* driver : drivers)
                   (void)LoadFormSet(driver->hiiHandle, EFI_GUID{});
               }) /
               drivers.size();
  costs.defaults = forEachLoaded([](FormSetRecord* formSet) {
    (void)ExtractDefault(formSet, nullptr, BrowserScope::FormSet, {});
  });
  costs.defaults += forEachLoaded([](FormSetRecord* formSet) {
    UpdateValueChangedFlags(formSet, nullptr, BrowserScope::FormSet);
  });
  costs.submit = forEachLoaded(
      [](FormSetRecord* formSet) { (void)SubmitForm(formSet, nullptr, BrowserScope::FormSet); });

  for (const FormDriver* driver : drivers)
    Require(driver->block == Blob(questionCount, 1), "every default reaches the driver");
  return costs;
}

// The fastest of all runs counts, which leaves out the other work of the machine.
void TenTimesTheQuestions(benchmark::State& state) {
  // The C library would fetch each large block from the kernel, page fault by page fault, which a
  // firmware's pool does not.
  mallopt(M_MMAP_THRESHOLD, 32 * MiB);
  mallopt(M_TRIM_THRESHOLD, 1024 * MiB);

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
    ReportFigure((std::string{"5,000 questions against 500: "} + name).c_str(), factor, 12);
  };
  check("load", &Costs::load);
  check("defaults", &Costs::defaults);
  check("submit", &Costs::submit);
}
BENCHMARK(TenTimesTheQuestions)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qyx::test
