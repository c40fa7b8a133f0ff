// Unicode collation for English: the ASCII letters have a case.
#pragma once

#include "platform/uefi/collation.h"

namespace qyx::test {

EFI_UNICODE_COLLATION_PROTOCOL MakeFakeCollation();

}  // namespace qyx::test
