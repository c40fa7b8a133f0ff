// A fuzz harness without the fuzzer.
//
//   HARNESS ROUNDS FILE...     runs each file once to warm up, then every file ROUNDS times; under
//                              callgrind only those rounds are counted, which gives what an input
//                              costs on any machine
//   HARNESS --independent FILE...
//                              runs the files in their order, then backwards, then in their
//                              order again, and fails unless each asked the beds for the same
//                              memory each time, and unless the board models that a bed gets
//                              after each file are as newly made ones, the records of pool blocks
//                              and of protocols that it takes over are empty, the HII strings
//                              kept for it are as their packages have them and the memory below
//                              2 GB is clear: an input must not depend on what ran before it, as
//                              the fuzzer takes a failure to be that input's alone. What a
//                              harness makes once is made in LLVMFuzzerInitialize, before the
//                              first input. A harness whose inputs ask no bed for anything has no
//                              memory to compare. A harness that keeps its bed from one input to
//                              the next says instead what an input left in it that the start did
//                              not
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "tests/support/fake_hii_database.h"
#include "tests/support/hardware.h"
#include "tests/support/memory.h"
#include "tests/support/protocols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// As the fuzzer does, once before the first input.
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* count, char*** arguments);
// What the state that the harness keeps holds after an input that it did not after its start, by
// name; null if nothing.
extern "C" [[gnu::weak]] const char* QyxKeptStateLeftover();

namespace {

using qyx::test::FakeMemory;

struct Input {
  const char* path;
  std::vector<uint8_t> bytes;
};

std::vector<Input> ReadAll(std::span<char*> paths) {
  std::vector<Input> inputs;
  for (const char* path : paths) {
    std::ifstream file{path, std::ios::binary};
    if (!file) {
      std::fprintf(stderr, "%s cannot be read\n", path);
      std::exit(2);
    }
    inputs.push_back({path, {std::istreambuf_iterator<char>{file}, {}}});
  }
  return inputs;
}

// What the input asked the beds for.
FakeMemory::Totals Run(const Input& input) {
  const FakeMemory::Totals before = FakeMemory::AllBeds();
  LLVMFuzzerTestOneInput(input.bytes.data(), input.bytes.size());
  const FakeMemory::Totals after = FakeMemory::AllBeds();
  return {after.allocations - before.allocations, after.bytes - before.bytes};
}

// The beds keep their board models' memory, their records of pool blocks and of protocols, and the
// memory below 2 GB from one to the next, and reset them all.
int CheckedRun(const Input& input, FakeMemory::Totals& totals) {
  totals = Run(input);
  int failures = 0;
  // What the HII database keeps is the program's, whether the bed lives on or not.
  if (!qyx::test::FakeHiiDatabase::SpareStringsAreAsPublished()) {
    std::fprintf(stderr, "After %s, the HII strings kept for the next bed are not as published\n",
                 input.path);
    ++failures;
  }
  if (QyxKeptStateLeftover) {
    // The bed lives on, with its memory and its board models.
    if (const char* part = QyxKeptStateLeftover()) {
      std::fprintf(stderr, "After %s, the kept state differs from the start in %s\n", input.path,
                   part);
      ++failures;
    }
    return failures;
  }
  if (!qyx::test::NextDevicesAreNew()) {
    std::fprintf(stderr, "After %s, a new bed's board models hold what the beds before left\n",
                 input.path);
    ++failures;
  }
  if (!FakeMemory::NoBlockRecorded() || !qyx::test::FakeProtocols::NothingIndexed()) {
    std::fprintf(stderr,
                 "After %s, a new bed's records of pool blocks or of protocols hold what "
                 "the beds before left\n",
                 input.path);
    ++failures;
  }
  if (!FakeMemory::AllClear()) {
    std::fprintf(stderr, "After %s, the memory below 2 GB holds what the beds before left\n",
                 input.path);
    ++failures;
  }
  return failures;
}

int Count(long rounds, const std::vector<Input>& inputs) {
  // The first round pays for what is made once, which a fuzzer pays once too.
  for (const Input& input : inputs)
    Run(input);
  CALLGRIND_TOGGLE_COLLECT;
  for (long round = 0; round < rounds; ++round) {
    for (const Input& input : inputs)
      Run(input);
  }
  CALLGRIND_TOGGLE_COLLECT;
  return 0;
}

int CheckIndependence(const std::vector<Input>& inputs) {
  int failures = 0;
  std::vector<FakeMemory::Totals> first(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i)
    failures += CheckedRun(inputs[i], first[i]);
  std::vector<FakeMemory::Totals> backwards(inputs.size());
  for (size_t i = inputs.size(); i-- > 0;)
    failures += CheckedRun(inputs[i], backwards[i]);
  if (std::ranges::all_of(first, [](const auto& totals) { return totals.allocations == 0; })) {
    std::fprintf(stderr, "No input asked a bed for memory, so there is nothing to compare.\n");
    return failures == 0 ? 0 : 1;
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    FakeMemory::Totals again;
    failures += CheckedRun(inputs[i], again);
    for (const FakeMemory::Totals& other : {backwards[i], again}) {
      if (other == first[i])
        continue;
      std::fprintf(stderr,
                   "%s asked the beds for %zu allocations of %zu bytes on its first run, and "
                   "for %zu of %zu on a later one\n",
                   inputs[i].path, first[i].allocations, first[i].bytes, other.allocations,
                   other.bytes);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int count, char** arguments) {
  if (LLVMFuzzerInitialize)
    LLVMFuzzerInitialize(&count, &arguments);
  const std::span<char*> rest{arguments + 1, arguments + count};
  if (rest.size() >= 2 && std::strcmp(rest[0], "--independent") == 0)
    return CheckIndependence(ReadAll(rest.subspan(1)));
  if (rest.size() >= 2)
    return Count(std::strtol(rest[0], nullptr, 10), ReadAll(rest.subspan(1)));
  std::fprintf(stderr, "Usage: %s ROUNDS FILE... | --independent FILE...\n", arguments[0]);
  return 2;
}
