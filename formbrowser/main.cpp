#include "formbrowser/browser.h"

EFI_STATUS qyx::ImageMain() { return browser::InitializeFormBrowser(browser::ShippedSettings); }
