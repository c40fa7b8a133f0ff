// HII configuration routing.
#pragma once

#include <string>
#include <vector>

#include "tests/support/fake_hii_database.h"

namespace qyx::test {

// Serves EFI variable stores itself and passes the rest to the ConfigAccess of the driver whose
// device path is in the header. Unlike the real one, it does not add the defaults of a form's IFR
// to a response as alternative configurations.
class FakeConfigRouting : public EFI_HII_CONFIG_ROUTING_PROTOCOL, Pinned {
 public:
  explicit FakeConfigRouting(const FakeHiiDatabase& database);

  // What ExtractConfig and RouteConfig were given, oldest first.
  std::vector<std::u16string> extracted;
  std::vector<std::u16string> routed;

 private:
  EFI_STATUS Extract(const char16_t* request, const char16_t** progress, char16_t** results);
  EFI_STATUS Route(const char16_t* configuration, const char16_t** progress);
  EFI_STATUS FromBlock(const char16_t* request, const uint8_t* block, size_t size,
                       char16_t** response, const char16_t** progress);
  EFI_STATUS ToBlock(const char16_t* response, uint8_t* block, size_t* size,
                     const char16_t** progress);
  EFI_STATUS Alternative(const char16_t* response, const EFI_GUID* guid, const char16_t* name,
                         const EFI_DEVICE_PATH_PROTOCOL* path, const uint16_t* id,
                         char16_t** alternative);

  EFI_STATUS ExtractOne(StringView request, std::u16string& responses);
  EFI_STATUS RouteOne(StringView configuration);

  const FakeHiiDatabase& database_;
};

}  // namespace qyx::test
