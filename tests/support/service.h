// Internal: turns a method of one of the bed's parts into a member of a service table.
#pragma once

#include <algorithm>

#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

template <size_t Size>
struct ServiceName {
  consteval ServiceName(const char (&name)[Size]) { std::copy_n(name, Size, text); }
  char text[Size];
};

// `Part` is a member of TestBed, and `Method` takes that part and the arguments of the service.
template <ServiceName Name, TestBed::Phase Phase, EFI_TPL HighestTpl, auto Part, auto Method>
struct Service {
  template <typename Return, typename... Arguments>
  static Return EFIAPI Call(Arguments... arguments) {
    TestBed& bed = Bed();
    const EFI_STATUS injected =
        bed.EnterService({Name.text, sizeof Name.text - 1}, Phase, HighestTpl);
    if constexpr (std::is_same_v<Return, EFI_STATUS>) {
      if (injected != EFI_SUCCESS)
        return injected;
    }
    return std::invoke(Method, bed.*Part, arguments...);
  }

  template <typename Return, typename... Arguments>
  constexpr operator detail::EfiFunction<Return, Arguments...>() const {
    return &Call<Return, Arguments...>;
  }
};

}  // namespace qyx::test

// Sets `table.name` to the method of `TestBed::part`.
#define SERVE_AS(table, name, phase, tpl, part, method)                   \
  table.name = Service<#name, TestBed::Phase::phase, tpl, &TestBed::part, \
                       &decltype(TestBed::part)::method> {}
#define SERVE(table, name, phase, part) SERVE_AS(table, name, phase, TPL_NOTIFY, part, name)
