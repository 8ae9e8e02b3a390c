#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Raises TypeError with `message`.
[[noreturn]] void throw_type_error(const std::string& message);

/// Raises TypeError("'<type of value>' object cannot be converted to '<target>'").
[[noreturn]] void throw_cannot_convert(pybind11::handle value, std::string_view target);

/// Re-raises a TypeError pending in the interpreter as
/// TypeError("argument '<name>': <original text>"); other errors stay as they are.
[[noreturn]] void rethrow_for_argument(std::string_view name, pybind11::error_already_set& error);

/// Runs `convert` and names the argument in the TypeError it may raise.
template <class Convert>
auto with_argument_name(std::string_view name, Convert&& convert) {
  try {
    return std::forward<Convert>(convert)();
  } catch (pybind11::error_already_set& error) {
    rethrow_for_argument(name, error);
  }
}

}  // namespace tarvensim_python::binding_kit
