#pragma once

// The key of an element lookup: a name or a non-negative index.

#include <cstddef>
#include <string>
#include <variant>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

using ElementKey = std::variant<std::string, std::size_t>;

/// A str is a name; anything with __index__ that fits an unsigned machine integer
/// is an index. Anything else (a float, a negative int) raises RuntimeError
/// "Invalid argument type: {}" with the str() of the key's type.
ElementKey element_key(pybind11::handle key);

}  // namespace tarvensim_python::binding_kit
