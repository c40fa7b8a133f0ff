// A bed with a started browser that a harness keeps from one input to the next, since starting
// them was a fifth of what an input cost.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/formbrowser_model/fuzzed_forms.h"

namespace qyx::test {

class KeptForms : Pinned {
 public:
  // The one of the program, started at the first call.
  static KeptForms& Get();

  // Takes the state as it is now for the one that every input must leave: the harness may keep
  // more of its own, such as the forms that it loads for each input.
  void Started();
  // Gives back, as the start left it, all that an input can change: the driver's package list and
  // values, the browser's form sets, storages and records of them, the variables, and what the
  // fakes noted. Ends the program if the input leaked memory of the bed.
  void Reset();
  // The first part of the state that differs from how the start left it, by name, or nothing.
  // Reset makes this nothing; the replay asks it after every input, to show that.
  std::optional<std::string> Leftover() const;

  FuzzedForms forms;

 private:
  using Digest = std::vector<std::pair<const char*, std::string>>;

  KeptForms();
  Digest State() const;

  size_t startCount_ = 0;  // of the allocations before the first input
  Blob block_;
  std::map<std::u16string, std::u16string> named_;
  std::vector<StoredVariable> variables_;
  uint64_t stringIdCacheSerial_ = 0;
  Blob devices_;
  Digest started_;
};

}  // namespace qyx::test
