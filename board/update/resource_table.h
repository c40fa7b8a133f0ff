// The ESRT: an entry for each image of each firmware management instance, kept up to date.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/runtime/event.h"

namespace qyx::board {

class ResourceTable {
 public:
  EFI_STATUS Start();

 private:
  EFI_STATUS Publish();

  Bytes table_;
  Event fmpInstalled_;
};

}  // namespace qyx::board
