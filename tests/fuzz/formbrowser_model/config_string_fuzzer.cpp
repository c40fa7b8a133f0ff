// The input is the text behind the header of a configuration string. The driver answers every
// request with it, and hands it to BrowserCallback for each storage.
#include "formbrowser/values/browser_callback.h"
#include "tests/fuzz/formbrowser_model/kept_forms.h"

using namespace qyx;
using namespace qyx::forms::ifr;

namespace {

Ifr Questions() {
  return Form(1).With(
      Numeric({.id = 1, .store = 1}), StringField({.id = 2, .store = 1, .offset = 2}, 0, 4),
      Numeric({.id = 3, .store = 2, .offset = 2}),
      StringField({.id = 4, .store = 2, .offset = 3}, 0, 4), Numeric({.id = 5, .store = 4}));
}

void CallBack(browser::FormSetRecord& formSet, std::u16string text) {
  const browser::CurrentFormSetScope current{&formSet};
  for (const auto& reference : formSet.storages) {
    const browser::BrowserStorage& storage = *reference.storage;
    std::u16string results(256, u' ');
    size_t size = results.size() * sizeof(char16_t);
    (void)browser::BrowserCallback(nullptr, &size, text.data(), false, &storage.guid,
                                   storage.name.CString());
    (void)browser::BrowserCallback(nullptr, &size, results.data(), true, &storage.guid,
                                   storage.name.CString());
  }
  for (const auto& question : formSet.forms[0]->statements) {
    for (const auto source : {browser::ValueSource::EditCopy, browser::ValueSource::Driver})
      (void)browser::GetQuestionValue(formSet, *question->form, *question, source);
  }
}

// The bed, the browser and the form set that both loads of an input take are made once, before
// the first input.
const Ifr& KeptQuestions() {
  static const Ifr& questions = [] -> const Ifr& {
    test::KeptForms& kept = test::KeptForms::Get();
    const Ifr& made = *new Ifr{test::FuzzedForms::FormSetOf(Questions())};
    kept.Started();
    return made;
  }();
  return questions;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)KeptQuestions();
  return 0;
}

extern "C" const char* QyxKeptStateLeftover() {
  static std::string part;
  const auto leftover = test::KeptForms::Get().Leftover();
  part = leftover.value_or("");
  return leftover ? part.c_str() : nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Ifr& questions = KeptQuestions();
  test::KeptForms& kept = test::KeptForms::Get();
  test::FuzzedForms& fuzzed = kept.forms;
  const std::u16string text(data, data + size);

  browser::FormSetRecord& formSet = fuzzed.Load(fuzzed.driver, questions);
  fuzzed.driver.fixedResponse = u"&" + text;
  CallBack(formSet, text);
  browser::UnloadFormSet(formSet);

  fuzzed.Exercise(questions);
  kept.Reset();
  return 0;
}
