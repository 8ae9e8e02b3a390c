#pragma once

// Argument extraction with the module's own error texts.
//
// A conversion that fails with a TypeError is re-raised as
// TypeError("argument '<name>': <original text>"); any other failure (an
// OverflowError for a negative count, say) passes through unchanged.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// None gives no value; otherwise a non-negative machine-size integer.
std::optional<std::size_t> extract_optional_usize(pybind11::handle value, std::string_view name);

/// None gives no list; otherwise a sequence (never a str) of non-negative
/// machine-size integers.
std::optional<std::vector<std::size_t>> extract_optional_usize_list(pybind11::handle value,
                                                                     std::string_view name);

}  // namespace tarvensim_python::binding_kit
