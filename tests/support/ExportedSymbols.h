#pragma once

#include <set>
#include <string>

namespace zubtest {

// The names a shared library exports (its defined dynamic symbols, as `nm -D --defined-only`
// lists them). Empty when the file cannot be read.
std::set<std::string> definedDynamicSymbols(const std::string& library);

} // namespace zubtest
