// The members of BrowserServiceProtocol.
#pragma once

#include "include/browser_service.h"

namespace qyx::browser {

BrowserServiceProtocol MakeBrowserService();

}  // namespace qyx::browser
