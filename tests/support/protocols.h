// A handle database. DXE has one and SMM another.
#pragma once

#include <functional>
#include <list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/uefi/boot_services.h"
#include "platform/uefi/smm.h"

namespace qyx::test {

class FakeProtocols {
 public:
  FakeProtocols();
  ~FakeProtocols();
  FakeProtocols(const FakeProtocols&) = delete;

  // Installs on `handle`, or on a new one, and returns it. The notifications fire.
  EFI_HANDLE Install(const EFI_GUID& guid, void* interface, EFI_HANDLE handle = nullptr);
  // For a fake that derives from its protocol, `Protocol` is the fake and must begin with it.
  template <typename Protocol>
  EFI_HANDLE Install(Protocol& interface, EFI_HANDLE handle = nullptr);
  // Takes the protocol off every handle, to play a firmware that lacks it.
  void Remove(const EFI_GUID& guid);

  // The first one installed, or the one on `handle`; null if there is none.
  void* Find(const EFI_GUID& guid, EFI_HANDLE handle = nullptr);
  template <typename Protocol>
  Protocol* Find(EFI_HANDLE handle = nullptr) {
    return static_cast<Protocol*>(Find(Protocol::Guid, handle));
  }
  std::vector<EFI_HANDLE> HandlesWith(const EFI_GUID& guid) const;
  bool Has(const EFI_GUID& guid) const { return !HandlesWith(guid).empty(); }

  // The services themselves.
  EFI_STATUS InstallProtocolInterface(EFI_HANDLE* handle, const EFI_GUID* guid,
                                      EFI_INTERFACE_TYPE type, void* interface);
  EFI_STATUS ReinstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* guid, void* previous,
                                        void* interface);
  EFI_STATUS UninstallProtocolInterface(EFI_HANDLE handle, const EFI_GUID* guid, void* interface);
  EFI_STATUS HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface);
  EFI_STATUS RegisterProtocolNotify(const EFI_GUID* guid, EFI_EVENT event, void** registration);
  EFI_STATUS SmmRegisterProtocolNotify(const EFI_GUID* guid, EFI_SMM_NOTIFY_FN function,
                                       void** registration);
  EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* guid, void* key,
                          size_t* size, EFI_HANDLE* buffer);
  EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* guid, void* key,
                                size_t* count, EFI_HANDLE** buffer);
  EFI_STATUS LocateProtocol(const EFI_GUID* guid, void* registration, void** interface);
  EFI_STATUS LocateDevicePath(const EFI_GUID* guid, const EFI_DEVICE_PATH_PROTOCOL** path,
                              EFI_HANDLE* device);
  EFI_STATUS ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID*** buffer, size_t* count);

  struct Interface {
    const EFI_GUID* guid;
    void* pointer;
  };
  EFI_STATUS InstallMultiple(EFI_HANDLE* handle, const std::vector<Interface>& interfaces);
  EFI_STATUS UninstallMultiple(EFI_HANDLE handle, const std::vector<Interface>& interfaces);

  // These are in driver_model.cpp.
  EFI_STATUS OpenProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface,
                          EFI_HANDLE agent, EFI_HANDLE controller, uint32_t attributes);
  EFI_STATUS CloseProtocol(EFI_HANDLE handle, const EFI_GUID* guid, EFI_HANDLE agent,
                           EFI_HANDLE controller);
  EFI_STATUS OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID* guid,
                                     EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** buffer, size_t* count);
  EFI_STATUS ConnectController(EFI_HANDLE controller, const EFI_HANDLE* preferred,
                               const EFI_DEVICE_PATH_PROTOCOL* remaining, BOOLEAN recursive);
  EFI_STATUS DisconnectController(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child);

  // Whether the indexes that the next beds take over are empty. Only between beds.
  static bool NothingIndexed();

  // Every handle that ConnectController was called for, in order.
  std::vector<EFI_HANDLE> connected;

  // All that the database holds (interfaces with their opens, notify registrations, connections
  // and the installation count) as bytes in a fixed order, for a bed kept from one input to the
  // next to compare with its start.
  std::string Snapshot() const;

 private:
  struct Entry {
    EFI_HANDLE handle;
    EFI_GUID guid;
    void* interface;
    size_t number;  // Rises with each installation.
    std::vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> opens;
  };
  struct Registration {
    EFI_GUID guid;
    EFI_EVENT event;
    EFI_SMM_NOTIFY_FN function;
    size_t lastSeen;
  };

  // Every installed interface twice in order, by handle and GUID, and by GUID and installation:
  // what nearly every service asks is found by a binary search, not by a walk through them all.
  using GuidKey = std::pair<uint64_t, uint64_t>;
  struct ByHandle {
    std::pair<uintptr_t, GuidKey> key;
    Entry* entry;
  };
  struct ByGuid {
    std::pair<GuidKey, size_t> key;
    Entry* entry;
  };

  struct Indexes {
    std::vector<ByHandle> byHandle;
    std::vector<ByGuid> byGuid;
  };
  static std::vector<Indexes>& SpareIndexes();
  static std::list<Entry>& SpareEntries();
  // Moves the entries to the spare nodes.
  void Retire(std::list<Entry>::iterator first, std::list<Entry>::iterator end);

  static GuidKey KeyOf(const EFI_GUID& guid);
  static decltype(ByHandle::key) HandleKey(EFI_HANDLE handle, const EFI_GUID& guid);
  void Add(const Entry& entry);
  void EraseIf(auto doomed);

  bool IsHandle(EFI_HANDLE handle) const;
  Entry* FindEntry(EFI_HANDLE handle, const EFI_GUID& guid);
  // Both at once, as most services ask both of the same handle.
  struct Found {
    bool isHandle;
    Entry* entry;
  };
  Found Look(EFI_HANDLE handle, const EFI_GUID& guid);
  std::span<const ByGuid> IndexedWith(const EFI_GUID& guid) const;
  Entry* NextFor(void* registration);
  EFI_STATUS Search(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID* guid, void* key,
                    std::vector<EFI_HANDLE>& handles);
  void Announce(EFI_HANDLE handle, EFI_GUID guid, void* interface);
  bool ReleaseFromDrivers(EFI_HANDLE handle, const EFI_GUID& guid);
  std::vector<EFI_HANDLE> DriversOf(EFI_HANDLE controller) const;
  std::vector<EFI_HANDLE> ChildrenOf(EFI_HANDLE controller, EFI_HANDLE driver) const;

  std::list<Entry> entries_;
  std::vector<ByHandle> byHandle_;
  std::vector<ByGuid> byGuid_;
  std::list<Registration> registrations_;
  size_t installations_ = 0;
};

template <typename Protocol>
EFI_HANDLE FakeProtocols::Install(Protocol& interface, EFI_HANDLE handle) {
  static_assert(!std::is_polymorphic_v<Protocol>, "Name the protocol: Install<Protocol>(fake)");
  return Install(Protocol::Guid, &interface, handle);
}

// A value that was never a handle before, and that faults if it is used as a pointer.
EFI_HANDLE NewHandle();

}  // namespace qyx::test
