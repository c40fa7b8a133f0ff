// The interfaces of one protocol on the devices that the browser has taken, in order of arrival.
#pragma once

#include "platform/runtime/guard.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {

// Wait notifications walk the list, so it changes only at their level.
template <typename Protocol>
class DeviceList {
 public:
  // Null if the handle lacks the protocol or is there already. `fanOut` never joins its own list.
  Protocol* Add(EFI_HANDLE handle, const Protocol* fanOut) {
    Protocol* interface = FindProtocol<Protocol>(handle);
    if (interface == nullptr || interface == fanOut || handles_.Contains(handle))
      return nullptr;
    const RaisedTpl tpl{TPL_NOTIFY};
    if (Failed(handles_.Append(handle)))
      return nullptr;
    if (Failed(interfaces_.Append(interface))) {
      handles_.TakeLast();
      return nullptr;
    }
    return interface;
  }

  // Goes by the handle, since the protocol may have left it already.
  void Remove(EFI_HANDLE handle) {
    const size_t index = std::ranges::find(handles_, handle) - handles_.begin();
    if (index == handles_.size())
      return;
    const RaisedTpl tpl{TPL_NOTIFY};
    handles_.Remove(index);
    interfaces_.Remove(index);
  }

  void Clear() {
    const RaisedTpl tpl{TPL_NOTIFY};
    handles_ = {};
    interfaces_ = {};
  }

  bool empty() const { return interfaces_.empty(); }
  Protocol* const* begin() const { return interfaces_.begin(); }
  Protocol* const* end() const { return interfaces_.end(); }

  // Calls a member of every device, then of `prior` if there is one. The last failure is the
  // result.
  template <auto Member, typename... Arguments>
  EFI_STATUS CallAll(Protocol* prior, Arguments... arguments) const {
    EFI_STATUS result = EFI_SUCCESS;
    const auto call = [&](Protocol* target) {
      if (const EFI_STATUS status = (target->*Member)(target, arguments...); Failed(status))
        result = status;
    };
    std::ranges::for_each(interfaces_, call);
    if (prior != nullptr && !interfaces_.Contains(prior))
      call(prior);
    return result;
  }

  // The same until one succeeds. Whether one did.
  template <auto Member, typename... Arguments>
  bool CallUntilSuccess(Protocol* prior, Arguments... arguments) const {
    const auto call = [&](Protocol* target) {
      return Succeeded((target->*Member)(target, arguments...));
    };
    return std::ranges::any_of(interfaces_, call) || (prior != nullptr && call(prior));
  }

 private:
  Vector<EFI_HANDLE> handles_;
  Vector<Protocol*> interfaces_;
};

}  // namespace qyx::browser
