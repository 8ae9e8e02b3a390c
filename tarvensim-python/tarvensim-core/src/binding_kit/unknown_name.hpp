#pragma once

// The one answer to a name that a lookup does not know: the lookup's own exception
// class and text, raised as a class that is also a KeyError, with the closest known
// name as a note ("did you mean 'panda_link7'?", shown under the message).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The class a wrong name raises where a lookup's text names `base`: for IndexError and
/// ValueError the module's NameIndexError and NameValueError, derived from `base` and
/// KeyError, whose text is the message as given (not KeyError's repr); `base` itself
/// otherwise (KeyError).
pybind11::handle unknown_name_type(PyObject* base);

/// Raises `unknown_name_type(base)` with `message`, adding the note "did you mean
/// '{}'?" when one of `candidates` is close to `name` (`closest_name`).
[[noreturn]] void raise_unknown_name(PyObject* base, const std::string& message, std::string_view name,
                                     std::span<const std::string> candidates);

/// The keys of a map from names, in its order: the candidates of `raise_unknown_name`.
template <class NameMap>
std::vector<std::string> names_of(const NameMap& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const auto& entry : names) out.push_back(entry.first);
  return out;
}

/// Adds NameIndexError and NameValueError to `module`.
void add_unknown_name_types(pybind11::module_& module);

}  // namespace tarvensim_python::binding_kit
