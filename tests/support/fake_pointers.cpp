/*
 * Fakes the simple and the absolute pointer protocol with one template. States queued in waiting
 * come out of GetState one at a time, oldest first, and the wait event's condition holds while any
 * are left.
 */
#include "tests/support/fake_pointers.h"

#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

// The base takes the address of mode before mode is initialized, which is fine as nothing reads it
// until then.
template <typename Protocol, typename State, typename ModeRecord>
FakePointer<Protocol, State, ModeRecord>::FakePointer(const ModeRecord& initialMode,
                                                      EFI_HANDLE onHandle)
    : Protocol{Thunk<&FakePointer::DoReset>, Thunk<&FakePointer::DoGetState>,
               Bed().events.CreateWaitEvent([this] { return !waiting.empty(); }), &mode},
      mode(initialMode) {
  handle = Bed().protocols.Install<Protocol>(*this, onHandle);
}

template <typename Protocol, typename State, typename ModeRecord>
EFI_STATUS FakePointer<Protocol, State, ModeRecord>::DoReset(BOOLEAN) {
  TRY(EnterProtocol("Reset"));
  waiting.clear();
  return EFI_SUCCESS;
}

template <typename Protocol, typename State, typename ModeRecord>
EFI_STATUS FakePointer<Protocol, State, ModeRecord>::DoGetState(State* state) {
  TRY(EnterProtocol("GetState"));
  if (waiting.empty()) {
    // Lets the bed know that a poll found nothing.
    Bed().events.NoteEmptyPoll();
    return EFI_NOT_READY;
  }
  *state = waiting.front();
  waiting.pop_front();
  return EFI_SUCCESS;
}

// The members are defined in this source file, so each protocol in use must be instantiated here.
template class FakePointer<EFI_SIMPLE_POINTER_PROTOCOL, EFI_SIMPLE_POINTER_STATE,
                           EFI_SIMPLE_POINTER_MODE>;
template class FakePointer<EFI_ABSOLUTE_POINTER_PROTOCOL, EFI_ABSOLUTE_POINTER_STATE,
                           EFI_ABSOLUTE_POINTER_MODE>;

}  // namespace qyx::test
