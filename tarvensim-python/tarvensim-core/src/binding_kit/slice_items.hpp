#pragma once

// Slicing a list of Python objects (element handles) with a Python slice key.

#include <optional>
#include <span>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Nothing when `key` is not a slice (the caller handles other keys). Otherwise a
/// new list of the objects the slice selects, resolved against `items.size()`
/// exactly as Python resolves list slices (negative bounds count from the end,
/// bounds past the end are clipped, a negative step walks backwards); a step of 0
/// raises Python's ValueError.
std::optional<pybind11::list> get_slice_item(std::span<const pybind11::object> items, pybind11::handle key);

}  // namespace tarvensim_python::binding_kit
