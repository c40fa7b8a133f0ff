// Turns methods into the function pointers of protocol tables.
#pragma once

#include "platform/runtime/image.h"

namespace qyx {
namespace detail {

template <typename Return, typename... Arguments>
using EfiFunction = Return(EFIAPI*)(Arguments...);

template <typename Member, typename Class>
Class* OwnerOf(Member Class::*);

template <auto Method>
using Owner = std::remove_pointer_t<decltype(OwnerOf(Method))>;

template <auto Method>
struct ThisThunk {
  template <typename Return, typename Table, typename... Arguments>
  static Return EFIAPI Call(Table* table, Arguments... arguments) {
    auto* object = static_cast<Owner<Method>*>(const_cast<std::remove_const_t<Table>*>(table));
    return (object->*Method)(arguments...);
  }

  template <typename Return, typename Table, typename... Arguments>
  constexpr operator EfiFunction<Return, Table*, Arguments...>() const {
    return &Call<Return, Table, Arguments...>;
  }
};

template <auto Method>
struct ImageStateThunk {
  template <typename Return, typename... Arguments>
  static Return EFIAPI Call(Arguments... arguments) {
    return (ImageState<Owner<Method>>().*Method)(arguments...);
  }

  template <typename Return, typename... Arguments>
  constexpr operator EfiFunction<Return, Arguments...>() const {
    return &Call<Return, Arguments...>;
  }
};

}  // namespace detail

// For a member that takes `This`. The class derives publicly from the table, and the method takes
// the arguments after `This`:
//
//   class Speaker : public SpeakerProtocol {
//    public:
//     Speaker() : SpeakerProtocol{.Beep = Thunk<&Speaker::Beep>} {}
//     EFI_STATUS Beep(size_t milliseconds);
//   };
template <auto Method>
inline constexpr detail::ThisThunk<Method> Thunk;

// For a member or handler that has no `This`: calls the method on the image's state of its class,
// with all the arguments.
template <auto Method>
inline constexpr detail::ImageStateThunk<Method> StateThunk;

}  // namespace qyx
