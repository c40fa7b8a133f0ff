// What a GoogleTest file includes: the bed, assertions on statuses, and readable failure messages.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <source_location>

#include "platform/runtime/string.h"
#include "tests/support/test_bed.h"

void PrintTo(EFI_STATUS status, std::ostream* out);
void PrintTo(const EFI_GUID& guid, std::ostream* out);

namespace qyx {

void PrintTo(const String& text, std::ostream* out);

template <typename T>
void PrintTo(const Result<T>& result, std::ostream* out) {
  *out << (Failed(result) ? testing::PrintToString(result.Status())
                          : testing::PrintToString(*result));
}

namespace board {
void PrintTo(const BusAccess& access, std::ostream* out);
}

namespace test {

void PrintTo(const StoredVariable& variable, std::ostream* out);

std::string ToUtf8(std::u16string_view text);

[[noreturn]] void HangForLackOfValue(EFI_STATUS status, std::source_location where);

// The value of a Result. A failure ends the test.
template <typename T>
T Must(Result<T> result, std::source_location where = std::source_location::current()) {
  if (Failed(result))
    HangForLackOfValue(result.Status(), where);
  return *std::move(result);
}

// A fixture for tests that need nothing but a bed.
class BedTest : public testing::Test {
 protected:
  TestBed bed;
};

}  // namespace test
}  // namespace qyx

// These take an EFI_STATUS or a Result.
#define EXPECT_OK(...) EXPECT_EQ(::qyx::StatusOf(__VA_ARGS__), EFI_SUCCESS)
#define ASSERT_OK(...) ASSERT_EQ(::qyx::StatusOf(__VA_ARGS__), EFI_SUCCESS)
#define EXPECT_STATUS(actual, expected) EXPECT_EQ(::qyx::StatusOf(actual), expected)
#define ASSERT_STATUS(actual, expected) ASSERT_EQ(::qyx::StatusOf(actual), expected)
