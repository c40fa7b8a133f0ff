// Gives a host test what the virtual board gives a driver. Link `test_board`.
#pragma once

#include "tests/support/test_bed.h"

namespace qyx::test {

// The PCDs, the variables, the flash map and the flash content of a new board.
void LoadBoardDefaults(TestBed& bed);

// The defaults, and in DXE and in SMM the SPI service, flash access and the variable write through
// an SMI.
void StartBoardServices(TestBed& bed);

}  // namespace qyx::test
