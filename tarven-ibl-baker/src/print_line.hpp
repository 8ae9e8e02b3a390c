#pragma once

#include <cstdio>

namespace IBLLib::console {

/// Writes `text` and a line break to standard output.
inline void printLine(const char* text) { std::printf("%s\n", text); }

}  // namespace IBLLib::console
