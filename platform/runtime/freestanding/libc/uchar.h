// Only what the C++ headers mention.
#pragma once

struct mbstate_t {};
