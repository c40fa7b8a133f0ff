/*
 * Installs the fake HII protocols in the current test bed, and makes string packages and driver
 * handles for tests. The bed gets pointers to FakeHii's own members, so the object must stay alive
 * and in place while the protocols are in use.
 */
#include "tests/support/fake_hii.h"

#include "platform/runtime/device_path.h"
#include "tests/support/hii_package_codec.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

// The type_identity_t keeps Protocol from being deduced, so each call names it and the argument
// converts to that base. The three database calls thus install three interface pointers into one
// object.
template <typename Protocol>
void Install(std::type_identity_t<Protocol>& interface) {
  Bed().protocols.Install(Protocol::Guid, &interface);
}

}  // namespace

FakeHii::FakeHii() {
  Install<EFI_HII_DATABASE_PROTOCOL>(database);
  Install<EFI_HII_STRING_PROTOCOL>(database);
  Install<EFI_HII_IMAGE_PROTOCOL>(database);
  Install<EFI_HII_CONFIG_ROUTING_PROTOCOL>(routing);
  Install<EFI_HII_FONT_PROTOCOL>(font);
  Install<EFI_UNICODE_COLLATION_PROTOCOL>(collation);
}

std::vector<uint8_t> StringPackage(const std::map<EFI_STRING_ID, std::u16string>& strings,
                                   const std::string& language) {
  const EFI_STRING_ID lastId = strings.empty() ? 1 : strings.rbegin()->first;
  return Pack({.languages = {{language, strings, lastId}}}).front();
}

EFI_HANDLE NewFormDriver(EFI_HII_CONFIG_ACCESS_PROTOCOL* access) {
  FakeProtocols& protocols = Bed().protocols;
  // Counting the handles that have a path keeps the new one distinct: with three of them, Data1 is
  // 3.
  const auto number =
      static_cast<uint32_t>(protocols.HandlesWith(EFI_DEVICE_PATH_PROTOCOL::Guid).size());
  const EFI_GUID vendor{.Data1 = number, .Data4 = {'f', 'o', 'r', 'm', 's'}};
  const Blob path =
      Join(NodeHeader<VENDOR_DEVICE_PATH>(HARDWARE_DEVICE_PATH, HW_VENDOR_DP), vendor, EndNode);
  // The protocol points to these bytes, so they cannot stay in the local path.
  const std::span<uint8_t> kept = Bed().memory.AllocateLow(path.size());
  std::ranges::copy(path, kept.begin());

  EFI_HANDLE handle = protocols.Install(EFI_DEVICE_PATH_PROTOCOL::Guid, kept.data());
  if (access != nullptr)
    protocols.Install(EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid, access, handle);
  return handle;
}

}  // namespace qyx::test
