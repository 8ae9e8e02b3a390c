#pragma once

// Indexing and slicing a list of Python objects (element handles) as Python lists are.

#include <cstddef>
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

/// The position among `length` items that the integer `key` (anything with __index__)
/// names as Python indexes a list: a negative key counts from the end. None when it
/// lies outside the list.
std::optional<std::size_t> list_position(pybind11::handle key, std::size_t length);

}  // namespace tarvensim_python::binding_kit
