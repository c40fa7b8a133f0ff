// The entry point of every host test program.
#include <gmock/gmock.h>
#include <sanitizer/common_interface_defs.h>

#include "tests/support/violation.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  qyx::test::SetViolationHandler([](const std::string& message) {
    // The first one of a test is the one worth tracing.
    if (!testing::Test::HasFailure())
      __sanitizer_print_stack_trace();
    ADD_FAILURE() << "Test bed violation: " << message;
  });
  return RUN_ALL_TESTS();
}
