// Checks for applications that test on the board. An application defines `RunChecks`; it passes
// when that returns success and no check has failed.
#pragma once

#include <source_location>

#include "board/backend/log.h"
#include "platform/runtime/result.h"
#include "platform/uefi/console.h"

namespace qyx::test {

using board::Log;

// What each test application defines.
EFI_STATUS RunChecks();

// A check that fails is logged and fails the test; the application goes on. Each tells whether it
// held.
bool Check(bool condition, std::source_location where = std::source_location::current());

// For numbers, enumerations and statuses.
template <typename T>
bool CheckEqual(T actual, std::type_identity_t<T> expected,
                std::source_location where = std::source_location::current()) {
  if (actual != expected)
    Log("Got 0x%lx, expected 0x%lx", actual, expected);
  return Check(actual == expected, where);
}

bool CheckText(StringView actual, StringView expected,
               std::source_location where = std::source_location::current());

bool CheckSucceeded(EFI_STATUS status,
                    std::source_location where = std::source_location::current());

// Whether any check of this boot has failed.
bool HasFailed();

// Waits until the test's script presses a key.
EFI_INPUT_KEY WaitForKey();

// Counts the starts of test applications on this board, from 1, across resets and power cycles.
uint32_t BootNumber();

[[noreturn]] void ResetBoard();

// Does what an operating system's loader does, and gives the runtime regions virtual addresses
// this far above their own. They are not mapped there, so no runtime service may be called
// afterwards. Checks, the log and software SMIs go on working.
inline constexpr uint64_t VirtualOffset = 0xFFFF'8000'0000'0000;
EFI_STATUS LeaveFirmware();

}  // namespace qyx::test

// TRY that also logs where it gave up.
#define MUST(...)                                              \
  TRY(({                                                       \
    auto qyxRequired = (__VA_ARGS__);                          \
    ::qyx::test::CheckSucceeded(::qyx::StatusOf(qyxRequired)); \
    std::move(qyxRequired);                                    \
  }))
