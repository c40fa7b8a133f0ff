// The input is the opcodes of an expression, which serves as a rule, a value, a default and a
// condition in a form whose questions it can read.
#include "tests/fuzz/formbrowser_model/fuzzed_forms.h"

using namespace qyx;
using namespace qyx::forms::ifr;

namespace {

Ifr FormAround(const Expression& expression) {
  const Ifr options = Option(0, 1) + Option(0, 2);
  return Form(1).With(
      Rule(1, expression), Numeric({.id = 1, .store = 1}).With(Default(expression)),
      StringField({.id = 2, .store = 1, .offset = 2}, 0, 4).With(Read(expression)),
      OrderedList({.id = 3, .store = 4}, 4).With(options, Default(expression)),
      SuppressIf(expression)
          .With(Numeric({.id = 4, .store = 2, .offset = 2}).With(NoSubmitIf(expression))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  test::FuzzedForms fuzzed;
  const size_t start = fuzzed.bed.memory.AllocationCount();
  fuzzed.Exercise(
      fuzzed.FormSetOf(FormAround(Expression{forms::Fragment::Of(ByteSpan{data, size})})));
  fuzzed.CheckForLeaks(start);
  return 0;
}
