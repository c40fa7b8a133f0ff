// Only what the C++ headers mention. None of it is defined.
#pragma once

#include <stddef.h>

extern "C" {
struct div_t {
  int quot, rem;
};
struct ldiv_t {
  long quot, rem;
};
struct lldiv_t {
  long long quot, rem;
};
ldiv_t ldiv(long, long);
lldiv_t lldiv(long long, long long);
[[noreturn]] void abort();
}
