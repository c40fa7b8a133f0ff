// How the test bed says that firmware code broke a rule. It needs no test framework: by default a
// violation aborts, which is what a fuzzer wants, and the test program turns it into a failure.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qyx::test {

using ViolationHandler = std::function<void(const std::string& message)>;

// Returns the handler that it replaces.
ViolationHandler SetViolationHandler(ViolationHandler handler);

[[gnu::format(printf, 1, 2)]] void ReportViolation(const char* format, ...);

// Thrown through the firmware code when the machine would hang: a panic, or an endless wait.
struct Hung : std::runtime_error {
  using runtime_error::runtime_error;
};
[[noreturn]] void Hang(const std::string& reason);

// While it lives, violations are collected here and fail nothing.
class ViolationCatcher {
 public:
  ViolationCatcher();
  ~ViolationCatcher();
  ViolationCatcher(const ViolationCatcher&) = delete;

  std::vector<std::string> messages;

 private:
  ViolationHandler previous_;
};

}  // namespace qyx::test
