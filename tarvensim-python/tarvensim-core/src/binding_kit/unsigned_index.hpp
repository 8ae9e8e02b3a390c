#pragma once

// Python integers used as indices.

#include <cstddef>
#include <optional>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The value of an object with __index__ when it fits an unsigned machine integer
/// (bools included); none for anything else, negative numbers among them.
std::optional<std::size_t> unsigned_index(pybind11::handle value);

}  // namespace tarvensim_python::binding_kit
