// What our drivers rely on in the HII services, whoever provides them.
#pragma once

#include <source_location>
#include <span>

#include "platform/uefi/base.h"

namespace qyx::test::hii {

struct Case {
  const char* name;
  EFI_STATUS (*run)();
};

std::span<const Case> Cases();

// Defined by the program that runs the cases.
void Expect(bool condition, std::source_location where = std::source_location::current());

}  // namespace qyx::test::hii
