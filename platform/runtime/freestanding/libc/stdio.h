// Only what the C++ headers mention.
#pragma once

#define EOF (-1)

extern "C" int remove(const char*);
