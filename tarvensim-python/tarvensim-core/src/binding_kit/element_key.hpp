#pragma once

// The key of an element lookup: a name or a non-negative index.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

using ElementKey = std::variant<std::string, std::size_t>;

/// The UTF-8 text of the str `key`, a name to look up. A str with no UTF-8 form (one
/// holding a lone surrogate, as '\udcff') names no element: it raises KeyError with
/// the str itself, which Python shows as its repr.
std::string name_text(pybind11::handle key);

/// Strictly a str (TypeError "{argument}: expected str, got int" otherwise), as
/// `name_text` reads it.
std::string extract_name(pybind11::handle value, std::string_view argument);

/// A sequence (never a single str) of names, each as `extract_name` reads it, the
/// items named "{argument}[i]": a str with no UTF-8 form raises KeyError with it.
std::vector<std::string> extract_name_list(pybind11::handle value, std::string_view argument);

/// A str is a name (`name_text`); anything with __index__ is an index (one past every machine-size
/// index reads as the largest, naming nothing). A negative index raises IndexError
/// "{name} must be >= 0, got -1"; anything else (a bool, a float, None, bytes) raises TypeError
/// "{name}: expected str or int, got float", `name` being the argument's.
ElementKey element_key(pybind11::handle key, std::string_view name);

/// The global index `names` gives `name`, or none: `names` maps names to indices, or
/// is a set of named assets answering `index_of(name)`.
template <class Names>
std::optional<std::size_t> named_index(const Names& names, const std::string& name) {
  if constexpr (requires { names.index_of(name); }) {
    return names.index_of(name);
  } else {
    const auto found = names.find(name);
    if (found == names.end()) return std::nullopt;
    return static_cast<std::size_t>(found->second);
  }
}

/// The global index a key names among the elements [first, first + count): a name of
/// `names` (as `named_index` reads it) whose index lies in that range, or an index local
/// to it. None when the key names nothing there; other keys raise as `element_key`
/// does for the argument `name`.
template <class Names>
std::optional<std::size_t> element_index(pybind11::handle key, std::string_view name, const Names& names,
                                         std::size_t first, std::size_t count) {
  const ElementKey parsed = element_key(key, name);
  if (const auto* element_name = std::get_if<std::string>(&parsed)) {
    const std::optional<std::size_t> global = named_index(names, *element_name);
    if (!global || *global < first || *global - first >= count) return std::nullopt;
    return global;
  }
  const std::size_t local = std::get<std::size_t>(parsed);
  if (local >= count) return std::nullopt;
  return first + local;
}

}  // namespace tarvensim_python::binding_kit
