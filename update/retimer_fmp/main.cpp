#include "update/retimer_fmp/retimer_fmp.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<retimer::RetimerFmp>(retimer::Settings{}); }
