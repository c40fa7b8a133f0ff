/*
 * Answers the UEFI protocol services from a handle database kept in memory. Each installed
 * interface is an entry in a list, whose nodes never move, and two sorted vectors point into it;
 * Add and EraseIf change all three together, and lookups go through binary searches of the
 * vectors. An install adds its entry before it announces it, so that a notified callback can
 * already find the interface. When a database is destroyed, its vectors and list nodes go to
 * static spares, from which later ones draw.
 */
#include "tests/support/protocols.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>

#include "platform/uefi/device_path.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

// Counts up by 8 for the life of the process, starting with 0xA000'0000'0008, so a later bed never
// sees an earlier bed's handle again. Add profits from the rising order.
EFI_HANDLE NewHandle() {
  static uintptr_t last = 0xA000'0000'0000;
  return PointerTo<OpaqueHandle>(last += 8);
}

// The indexes' storage passes from each bed to the next, so that they grow only in the first.
std::vector<FakeProtocols::Indexes>& FakeProtocols::SpareIndexes() {
  // Allocated and never deleted, so it still stands when a database is destroyed during the exit
  // of the process.
  static auto& spare = *new std::vector<Indexes>;
  return spare;
}

bool FakeProtocols::NothingIndexed() {
  // A row left in a spare index would point to an entry of a bed that is gone, and the next bed
  // would find it in its searches.
  return std::ranges::all_of(SpareIndexes(), [](const Indexes& spare) {
    return spare.byHandle.empty() && spare.byGuid.empty();
  });
}

// Each interface installed is a node of the list, which a fuzz input of the browser makes some
// sixty of. The nodes of those that go pass on to the entries installed later, in this bed or the
// next, oldest first, so that one is taken again as late as can be; while it waits, the sanitizer
// reports any use of it. A node is taken only once more than `SpareEntriesHeld` wait, so that one
// just retired is never taken by the next install, where a stale pointer to it would find a live
// entry instead of a report.
constexpr size_t SpareEntriesHeld = 32;

std::list<FakeProtocols::Entry>& FakeProtocols::SpareEntries() {
  static auto& spare = *new std::list<Entry>;
  return spare;
}

// Leaves the indexes alone: the caller must drop the rows that point to these entries.
void FakeProtocols::Retire(std::list<Entry>::iterator first, std::list<Entry>::iterator end) {
  // This walk has to come before the splice, after which `first` is in the other list and no
  // longer leads to `end`.
  for (auto entry = first; entry != end; ++entry) {
    // Poisoned memory is not searched for the blocks that it holds, so a waiting node holds none.
    (void)std::exchange(entry->opens, {});
    // Covers the Entry alone. The list's links lie beside it in the node, so a waiting node can
    // still be moved from list to list.
    ASAN_POISON_MEMORY_REGION(&*entry, sizeof(Entry));
  }
  // Moves the nodes without copying or allocating. They join at the back, and Add takes from the
  // front.
  SpareEntries().splice(SpareEntries().end(), entries_, first, end);
}

FakeProtocols::FakeProtocols() {
  // With no spare, as in the first bed or when more databases live at once than before, the
  // indexes start empty and without storage.
  if (SpareIndexes().empty())
    return;
  byHandle_ = std::move(SpareIndexes().back().byHandle);
  byGuid_ = std::move(SpareIndexes().back().byGuid);
  SpareIndexes().pop_back();
}

FakeProtocols::~FakeProtocols() {
  Retire(entries_.begin(), entries_.end());
  // Clearing keeps the capacity, which is what the next bed is to inherit, and drops the pointers
  // to the entries just retired.
  byHandle_.clear();
  byGuid_.clear();
  SpareIndexes().push_back({std::move(byHandle_), std::move(byGuid_)});
}

EFI_HANDLE FakeProtocols::Install(const EFI_GUID& guid, void* interface, EFI_HANDLE handle) {
  // `handle` is this function's own copy: if it is null, the service writes the new handle into
  // it.
  if (Failed(InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, interface)))
    Hang("the test installs a protocol twice on a handle, or on one that does not exist");
  return handle;
}

void FakeProtocols::Remove(const EFI_GUID& guid) {
  // Drivers that hold the protocol open are not asked, unlike in UninstallProtocolInterface. A
  // handle that carried nothing else ceases to be one.
  EraseIf([&](const Entry& entry) { return entry.guid == guid; });
}

void* FakeProtocols::Find(const EFI_GUID& guid, EFI_HANDLE handle) {
  // Stays null when the service fails without writing to it, as HandleProtocol does for an unknown
  // handle.
  void* interface = nullptr;
  (void)(handle ? HandleProtocol(handle, &guid, &interface)
                : LocateProtocol(&guid, nullptr, &interface));
  return interface;
}

std::vector<EFI_HANDLE> FakeProtocols::HandlesWith(const EFI_GUID& guid) const {
  // The rows are in order of installation, not of handle value, and no handle comes twice, since
  // it carries a GUID at most once.
  const std::span<const ByGuid> with = IndexedWith(guid);
  std::vector<EFI_HANDLE> handles;
  handles.reserve(with.size());
  for (const ByGuid& indexed : with)
    handles.push_back(indexed.entry->handle);
  return handles;
}

// Oldest first.
std::span<const FakeProtocols::ByGuid> FakeProtocols::IndexedWith(const EFI_GUID& guid) const {
  // Compares only the GUID half of the key and so yields all installations of it. The span points
  // into byGuid_ and is stale after the next Add or EraseIf, which is why HandlesWith copies the
  // handles out.
  const auto [first, end] = std::ranges::equal_range(
      byGuid_, KeyOf(guid), {}, [](const ByGuid& indexed) { return indexed.key.first; });
  return {first, end};
}

FakeProtocols::GuidKey FakeProtocols::KeyOf(const EFI_GUID& guid) {
  // The 16 bytes become two integers that compare fast. Their order is that of the raw memory and
  // not of the printed GUID, which is enough for sorting and equality. Copying avoids a 64-bit
  // read from a GUID that may be less strictly aligned.
  GuidKey key;
  std::memcpy(&key.first, &guid, sizeof(key.first));
  std::memcpy(&key.second, reinterpret_cast<const uint8_t*>(&guid) + sizeof(key.first),
              sizeof(key.second));
  return key;
}

auto FakeProtocols::HandleKey(EFI_HANDLE handle, const EFI_GUID& guid) -> decltype(ByHandle::key) {
  // The handle comes first, so that the entries of one handle are neighbours. IsHandle and Look
  // depend on that.
  return {AddressOf(handle), KeyOf(guid)};
}

// Checks nothing: the caller makes sure that the handle does not carry the GUID yet, and passes a
// number above all earlier ones.
void FakeProtocols::Add(const Entry& added) {
  // With 32 nodes waiting a new one is allocated; with 33 the front one is taken and 32 remain.
  if (std::list<Entry>& spare = SpareEntries(); spare.size() <= SpareEntriesHeld) {
    entries_.emplace_back(added);
  } else {
    entries_.splice(entries_.end(), spare, spare.begin());
    // Must precede the assignment below, which the sanitizer would otherwise report as a use of
    // the waiting node.
    ASAN_UNPOISON_MEMORY_REGION(&entries_.back(), sizeof(Entry));
    entries_.back() = added;
  }
  // This address holds until the entry is retired, however many others come and go, so the indexes
  // may keep it.
  Entry& entry = entries_.back();
  const ByHandle byHandle{HandleKey(entry.handle, entry.guid), &entry};
  // Most go on a new handle, which is the newest and so the highest.
  if (byHandle_.empty() || byHandle_.back().key < byHandle.key)
    byHandle_.push_back(byHandle);
  else
    byHandle_.insert(std::ranges::upper_bound(byHandle_, byHandle.key, {}, &ByHandle::key),
                     byHandle);
  // As the number is the highest so far, the row lands at the end of its GUID's run, which keeps
  // each run oldest first.
  const ByGuid byGuid{{KeyOf(entry.guid), entry.number}, &entry};
  byGuid_.insert(std::ranges::upper_bound(byGuid_, byGuid.key, {}, &ByGuid::key), byGuid);
}

void FakeProtocols::EraseIf(auto doomed) {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (!doomed(*entry)) {
      ++entry;
      continue;
    }
    // Keys are unique and each entry has a row in both indexes, so the search lands on exactly
    // this one. Both rows must go before Retire, because their keys are read from the entry, which
    // is poisoned after it.
    byHandle_.erase(std::ranges::lower_bound(byHandle_, HandleKey(entry->handle, entry->guid), {},
                                             &ByHandle::key));
    byGuid_.erase(std::ranges::lower_bound(byGuid_, std::pair{KeyOf(entry->guid), entry->number},
                                           {}, &ByGuid::key));
    // Fetched beforehand, since the retired node's successor is no longer one of entries_.
    const auto next = std::next(entry);
    Retire(entry, next);
    entry = next;
  }
}

bool FakeProtocols::IsHandle(EFI_HANDLE handle) const {
  // There is no separate record of handles: one exists as long as an entry is on it. The search by
  // address alone lands on the first of its entries, or on a higher handle or the end.
  const auto first = std::ranges::lower_bound(
      byHandle_, AddressOf(handle), {}, [](const ByHandle& indexed) { return indexed.key.first; });
  return first != byHandle_.end() && first->key.first == AddressOf(handle);
}

FakeProtocols::Entry* FakeProtocols::FindEntry(EFI_HANDLE handle, const EFI_GUID& guid) {
  // Null both for an unknown handle and for one without the GUID; Look tells the two apart.
  return Look(handle, guid).entry;
}

// The index holds a handle's entries side by side, so where the GUID's entry is or would go lies
// within them or just past them.
FakeProtocols::Found FakeProtocols::Look(EFI_HANDLE handle, const EFI_GUID& guid) {
  const auto key = HandleKey(handle, guid);
  const auto found = std::ranges::lower_bound(byHandle_, key, {}, &ByHandle::key);
  if (found != byHandle_.end() && found->key == key)
    return {true, found->entry};
  // Both neighbours count. If a handle has GUID keys 2 and 5, a search for 3 stops at 5, which is
  // the handle's own, but one for 7 stops past them, and only the row before shows that the handle
  // exists.
  const bool isHandle = (found != byHandle_.end() && found->key.first == key.first) ||
                        (found != byHandle_.begin() && std::prev(found)->key.first == key.first);
  return {isHandle, nullptr};
}

// The GUID is passed by value, so `&guid` stays good for each callback whatever an earlier one
// uninstalls. A registration made by a callback first hears of the next installation.
void FakeProtocols::Announce(EFI_HANDLE handle, EFI_GUID guid, void* interface) {
  // A copy, because a notification may register or unregister.
  for (const Registration& registration : std::list{registrations_}) {
    if (registration.guid != guid)
      continue;
    // A registration has either a function, from SMM, which is called right here, or an event.
    // Events may be closed while their registration stays in the list, so they are signalled only
    // if open.
    if (registration.function)
      (void)Bed().AsSmmImage([&] { return registration.function(&guid, interface, handle); });
    else
      Bed().events.SignalIfOpen(registration.event);
  }
}

EFI_STATUS FakeProtocols::InstallProtocolInterface(EFI_HANDLE* handle, const EFI_GUID* guid,
                                                   EFI_INTERFACE_TYPE type, void* interface) {
  // The handle pointer and GUID are read below, so null ones are refused before a new handle is
  // made.
  if (!handle || !guid || type != EFI_NATIVE_INTERFACE)
    return EFI_INVALID_PARAMETER;
  if (!*handle)
    *handle = NewHandle();
  else if (const Found found = Look(*handle, *guid); !found.isHandle || found.entry)
    return EFI_INVALID_PARAMETER;
  // The first installation gets number 1, so a registration whose lastSeen is 0 has seen nothing
  // yet.
  Add({*handle, *guid, interface, ++installations_, {}});
  Announce(*handle, *guid, interface);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* guid,
                                                     void* previous, void* interface) {
  if (const EFI_STATUS status = UninstallProtocolInterface(handle, guid, previous); Failed(status))
    return status;
  // Not InstallProtocolInterface, which would refuse the handle if the protocol just removed was
  // its only one. The new number puts the interface last in order and makes registrations that had
  // seen the old one find it again.
  Add({handle, *guid, interface, ++installations_, {}});
  Announce(handle, *guid, interface);
  (void)ConnectController(handle, nullptr, nullptr, true);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* guid,
                                                     void* interface) {
  if (!guid)
    return EFI_INVALID_PARAMETER;
  const auto [isHandle, entry] = Look(handle, *guid);
  if (!isHandle)
    return EFI_INVALID_PARAMETER;
  // The caller must name the very interface installed; the right GUID with another pointer is not
  // enough.
  if (!entry || entry->interface != interface)
    return EFI_NOT_FOUND;
  if (!ReleaseFromDrivers(handle, *guid))
    return EFI_ACCESS_DENIED;
  // Compared by address, as other entries may share the GUID or the interface pointer.
  EraseIf([&](const Entry& other) { return &other == entry; });
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::InstallMultiple(EFI_HANDLE* handle,
                                          const std::vector<Interface>& interfaces) {
  if (!handle)
    return EFI_INVALID_PARAMETER;
  for (const auto& [guid, pointer] : interfaces) {
    // LocateDevicePath moves this past the nodes that some handle already has. If A/B is wanted
    // and only A is installed, B remains and the install goes on; if A/B is there, the end node
    // remains and it is refused. For other GUIDs the pointer is never read.
    const auto* rest = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(pointer);
    EFI_HANDLE twin = nullptr;
    if (*guid == EFI_DEVICE_PATH_PROTOCOL::Guid &&
        Succeeded(LocateDevicePath(guid, &rest, &twin)) && rest->Type == END_DEVICE_PATH_TYPE)
      return EFI_ALREADY_STARTED;
  }

  // Nobody is notified before all of them are there.
  FakeEvents& events = Bed().events;
  // Raising to a level below the current one is not allowed, hence the maximum. Events signalled
  // from here on wait for RestoreTPL.
  const EFI_TPL previousTpl = events.RaiseTPL(std::max(events.Tpl(), TPL_NOTIFY));
  EFI_HANDLE previousHandle = *handle;
  const size_t previousInstallations = installations_;
  EFI_STATUS status = EFI_SUCCESS;
  // If `*handle` is null, the first round creates it and the others install on the same one.
  for (size_t i = 0; i < interfaces.size() && Succeeded(status); ++i)
    status = InstallProtocolInterface(handle, interfaces[i].guid, EFI_NATIVE_INTERFACE,
                                      interfaces[i].pointer);
  if (Failed(status)) {
    // With 7 installations before and the third interface refused, entries 8 and 9 go. The count
    // itself is not wound back, so no number is used twice. This happens before RestoreTPL, so a
    // waiting notification does not find the entries.
    EraseIf([&](const Entry& entry) { return entry.number > previousInstallations; });
    *handle = previousHandle;
  }
  events.RestoreTPL(previousTpl);
  return status;
}

EFI_STATUS FakeProtocols::UninstallMultiple(EFI_HANDLE handle,
                                            const std::vector<Interface>& interfaces) {
  // All are checked before the first is removed, so that a wrong pointer late in the list does not
  // leave half of them uninstalled.
  for (const auto& [guid, pointer] : interfaces) {
    const Entry* entry = FindEntry(handle, *guid);
    if (!entry || entry->interface != pointer || !ReleaseFromDrivers(handle, *guid))
      return EFI_INVALID_PARAMETER;
  }
  for (const auto& [guid, pointer] : interfaces)
    (void)UninstallProtocolInterface(handle, guid, pointer);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid,
                                         void** interface) {
  if (!guid || !interface)
    return EFI_INVALID_PARAMETER;
  // An unknown handle leaves `*interface` untouched, while a known one without the protocol sets
  // it to null.
  const auto [isHandle, entry] = Look(handle, *guid);
  if (!isHandle)
    return EFI_INVALID_PARAMETER;
  *interface = entry ? entry->interface : nullptr;
  return entry ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS FakeProtocols::RegisterProtocolNotify(const EFI_GUID* guid, EFI_EVENT event,
                                                 void** registration) {
  // The address of the list node serves as the registration key, so it must stay put. Its lastSeen
  // starts at 0: a first search with the key also finds interfaces installed before it.
  if (!guid || !event || !registration)
    return EFI_INVALID_PARAMETER;
  *registration = &registrations_.emplace_back(*guid, event, nullptr, 0);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::SmmRegisterProtocolNotify(const EFI_GUID* guid,
                                                    EFI_SMM_NOTIFY_FN function,
                                                    void** registration) {
  if (!guid || !registration)
    return EFI_INVALID_PARAMETER;
  if (!function) {
    // A null function means unregister. The key is only compared with addresses and never
    // followed, so an unknown one just gives EFI_NOT_FOUND.
    const size_t removed = registrations_.remove_if(
        [&](const Registration& other) { return &other == *registration; });
    return removed != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  // The same function for the same GUID gets its earlier key back and is called once for each
  // installation. Event registrations never match, as their function is null.
  for (Registration& other : registrations_) {
    if (other.guid == *guid && other.function == function) {
      *registration = &other;
      return EFI_SUCCESS;
    }
  }
  *registration = &registrations_.emplace_back(*guid, nullptr, function, 0);
  return EFI_SUCCESS;
}

// The oldest interface that the registration has not yet been told of.
FakeProtocols::Entry* FakeProtocols::NextFor(void* registration) {
  const auto& wanted = *static_cast<Registration*>(registration);
  const GuidKey guid = KeyOf(wanted.guid);
  // With installations 3, 7 and 9 of the GUID and lastSeen 3 this lands on 7. With lastSeen 9 it
  // lands on another GUID's row or the end, and the answer is null. The cursor is not moved; that
  // is left to the caller.
  const auto next =
      std::ranges::upper_bound(byGuid_, std::pair{guid, wanted.lastSeen}, {}, &ByGuid::key);
  return next != byGuid_.end() && next->key.first == guid ? next->entry : nullptr;
}

EFI_STATUS FakeProtocols::LocateProtocol(const EFI_GUID* guid, void* registration,
                                         void** interface) {
  if (!guid || !interface)
    return EFI_INVALID_PARAMETER;
  // Without a registration this throwaway cursor makes each call find the oldest interface. With
  // one, successive calls move on, and the registration's own GUID decides what is searched for.
  Registration fromTheStart{*guid, nullptr, nullptr, 0};
  Registration& cursor = registration ? *static_cast<Registration*>(registration) : fromTheStart;
  const Entry* entry = NextFor(&cursor);
  *interface = entry ? entry->interface : nullptr;
  if (!entry)
    return EFI_NOT_FOUND;
  cursor.lastSeen = entry->number;
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::Search(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* guid, void* key,
                                 std::vector<EFI_HANDLE>& handles) {
  if (type == AllHandles) {
    for (const Entry& entry : entries_) {
      // A handle has an entry for each of its protocols but is listed once, at the place of its
      // oldest.
      if (std::ranges::find(handles, entry.handle) == handles.end())
        handles.push_back(entry.handle);
    }
  } else if (type == ByRegisterNotify && key) {
    // Only looks, so that asking for the size first does not use up the notification.
    if (const Entry* entry = NextFor(key))
      handles.push_back(entry->handle);
  } else if (type == ByProtocol && guid) {
    handles = HandlesWith(*guid);
  } else {
    return EFI_INVALID_PARAMETER;
  }
  return handles.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::LocateHandle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* guid, void* key,
                                       size_t* size, EFI_HANDLE* buffer) {
  std::vector<EFI_HANDLE> handles;
  if (const EFI_STATUS status = Search(type, guid, key, handles); Failed(status))
    return status;
  const EFI_STATUS status = CopyOut(BlobOf(handles), size, buffer);
  // Only a handle really delivered counts as seen; after a buffer too small the same one is
  // offered again. NextFor cannot be null here, as Search has just found that entry.
  if (Succeeded(status) && type == ByRegisterNotify)
    static_cast<Registration*>(key)->lastSeen = NextFor(key)->number;
  return status;
}

EFI_STATUS FakeProtocols::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* guid,
                                             void* key, size_t* count, EFI_HANDLE** buffer) {
  if (!count || !buffer)
    return EFI_INVALID_PARAMETER;
  *count = 0;
  *buffer = nullptr;
  size_t size = 0;
  // Asked with no room, a search that finds something answers EFI_BUFFER_TOO_SMALL and the size in
  // bytes: 24 for three handles of 8. Any other status is the final answer.
  if (const EFI_STATUS status = LocateHandle(type, guid, key, &size, nullptr);
      status != EFI_BUFFER_TOO_SMALL)
    return status;
  if (Failed(
          Bed().memory.AllocatePool(EfiBootServicesData, size, reinterpret_cast<void**>(buffer))))
    return EFI_OUT_OF_RESOURCES;
  *count = size / sizeof(EFI_HANDLE);
  // The second call fills the buffer and, for ByRegisterNotify, moves the registration on.
  return LocateHandle(type, guid, key, &size, *buffer);
}

EFI_STATUS FakeProtocols::LocateDevicePath(const EFI_GUID* guid,
                                           const EFI_DEVICE_PATH_PROTOCOL** path,
                                           EFI_HANDLE* device) {
  if (!guid || !path || !*path || !device)
    return EFI_INVALID_PARAMETER;
  const Blob wanted = NodesOf(*path);
  // Not a plain 0, because a path without nodes is a match of length 0 and differs from no match.
  std::optional<size_t> longest;
  for (EFI_HANDLE handle : HandlesWith(*guid)) {
    const auto* own = Find<EFI_DEVICE_PATH_PROTOCOL>(handle);
    if (!own)
      continue;
    const Blob nodes = NodesOf(own);
    // A handle matches if its whole path is the beginning of the wanted one. Of matches of 12 and
    // 18 bytes the longer wins, and `*path` moves on by 18; between equals the older installation
    // stays.
    if (std::ranges::mismatch(nodes, wanted).in1 == nodes.end() &&
        (!longest || nodes.size() > *longest)) {
      longest = nodes.size();
      *device = handle;
    }
  }
  if (!longest)
    return EFI_NOT_FOUND;
  *path = PointerTo<const EFI_DEVICE_PATH_PROTOCOL>(AddressOf(*path) + *longest);
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID*** buffer, size_t* count) {
  if (!buffer || !count || !IsHandle(handle))
    return EFI_INVALID_PARAMETER;
  std::vector<EFI_GUID*> guids;
  // The array is pool memory, but its pointers lead into the entries themselves and hold only
  // until the protocol is uninstalled.
  for (Entry& entry : entries_) {
    if (entry.handle == handle)
      guids.push_back(&entry.guid);
  }
  *count = guids.size();
  *buffer = static_cast<EFI_GUID**>(
      Bed().memory.CopyToPool(guids.data(), guids.size() * sizeof(EFI_GUID*)));
  return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

std::string FakeProtocols::Snapshot() const {
  std::string bytes;
  const auto put = [&bytes](const auto& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  put(installations_);
  // Each sequence is preceded by its length, so that different contents cannot run together into
  // the same bytes.
  put(entries_.size());
  for (const Entry& entry : entries_) {
    // Field by field, because the bytes of a whole Entry would show where its opens are stored and
    // not what they are. Handles and interfaces count by address, so snapshots compare only within
    // one process.
    put(entry.handle), put(entry.guid), put(entry.interface), put(entry.number);
    put(entry.opens.size());
    for (const auto& open : entry.opens)
      put(open);
  }
  // With lastSeen included, a mere search through a registration makes a difference too.
  put(registrations_.size());
  for (const Registration& registration : registrations_)
    put(registration.guid), put(registration.event), put(registration.function),
        put(registration.lastSeen);
  put(connected.size());
  for (const EFI_HANDLE handle : connected)
    put(handle);
  return bytes;
}

}  // namespace qyx::test
