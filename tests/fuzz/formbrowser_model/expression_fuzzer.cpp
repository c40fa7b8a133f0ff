// The input is the opcodes of an expression, which serves as a rule, a value, a default and a
// condition in a form whose questions it can read. A first byte with its top bit set is no opcode:
// it installs a user manager, and its other bits are the length of the current user's access
// policy, whose entries come next.
#include "tests/fuzz/formbrowser_model/fuzzed_forms.h"
#include "tests/fuzz/formbrowser_model/user_manager.h"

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

constexpr uint8_t UserManagerBit = 0x80;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteSpan expression{data, size};
  std::optional<test::StandInUserManager> users;  // Outlives the bed, which holds it.
  test::FuzzedForms fuzzed;
  if (!expression.empty() && (expression[0] & UserManagerBit) != 0) {
    const size_t length = std::min<size_t>(expression[0] & ~UserManagerBit, expression.size() - 1);
    fuzzed.bed.protocols.Install<EFI_USER_MANAGER_PROTOCOL>(
        users.emplace(expression.subspan(1, length)));
    expression = expression.subspan(1 + length);
  }
  const size_t start = fuzzed.bed.memory.AllocationCount();
  fuzzed.Exercise(fuzzed.FormSetOf(FormAround(Expression{forms::Fragment::Of(expression)})));
  fuzzed.CheckForLeaks(start);
  return 0;
}
