// The embedded controller's self-update, for DXE and for SMM. It only counts, in the model.
#pragma once

#include "board/devices/embedded_controller.h"
#include "include/ec_update.h"

namespace qyx::board {

class EcUpdate : public EcUpdateProtocol {
 public:
  explicit EcUpdate(EmbeddedController& ec);

  EFI_STATUS Start();

 private:
  EFI_STATUS Update();

  EmbeddedController& ec_;
};

}  // namespace qyx::board
