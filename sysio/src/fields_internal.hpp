#pragma once
// Single-precision entry points of the exponent formatter: a float item gets its own shortest digits
// as the start of the fast path (the result is the same as for the widened double).
#include <string>

namespace sysio {
bool put_e_single(std::string& out, float v, int w, int d, char letter);
void put_e_wide_single(std::string& out, float v, int w, int d, char letter);
}  // namespace sysio
