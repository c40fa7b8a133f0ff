/*
 * Keeps one process-wide violation handler, which prints and aborts until it is replaced, and
 * formats printf-style reports for it. A catcher swaps itself in, and its destructor puts the
 * previous handler back, so nested catchers must end in reverse order.
 */
#include "tests/support/violation.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qyx::test {
namespace {

ViolationHandler& Handler() {
  static ViolationHandler handler = [](const std::string& message) {
    std::fprintf(stderr, "Test bed violation: %s\n", message.c_str());
    std::abort();
  };
  return handler;
}

}  // namespace

ViolationHandler SetViolationHandler(ViolationHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

void ReportViolation(const char* format, ...) {
  // A longer message is cut to 511 characters and the terminator.
  char message[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof(message), format, arguments);
  va_end(arguments);
  Handler()(message);
}

void Hang(const std::string& reason) { throw Hung{reason}; }

ViolationCatcher::ViolationCatcher()
    : previous_(SetViolationHandler(
          [this](const std::string& message) { messages.push_back(message); })) {}

ViolationCatcher::~ViolationCatcher() { SetViolationHandler(std::move(previous_)); }

}  // namespace qyx::test
