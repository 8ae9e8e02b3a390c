/*
 * Turns a log level, given as a name or a number, into the render client's code, where a larger
 * code is more severe. A Python string goes through the text parser and an int straight to the
 * number mapping, so both meet the same 1-to-5 range check. A str or int that fails raises
 * ValueError showing the value's repr.
 */
#include "render_app/log_level.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

// Level names from the most severe; the code of the name at position i is 4 − i.
constexpr std::array<std::string_view, 5> kNames{"error", "warn", "info", "debug", "trace"};

/// The code of the level number 1 (error) to 5 (trace).
std::optional<std::uint64_t> numbered_level(unsigned long long number) {
  if (number < 1 || number > kNames.size()) return std::nullopt;
  // Reverses the order: 1 (error) gives 5 - 1 = 4, and 5 (trace) gives 0.
  return kNames.size() - number;
}

[[noreturn]] void refuse(py::handle value) {
  const std::string message = fmt::format(
      "log_level must be \"error\", \"warn\", \"info\", \"debug\" or \"trace\" (any letter case), or 1 to 5, got {}",
      std::string(py::repr(value)));
  PyErr_SetString(PyExc_ValueError, message.c_str());
  throw py::error_already_set();
}

}  // namespace

std::optional<std::uint64_t> parse_log_level(std::string_view text) {
  std::string lower(text);
  // `tolower` is undefined for a negative `char`, hence the cast for non-ASCII bytes.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (lower == kNames[i]) return 4 - i;
  }
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The number must use up the text: "3x" and "" fail, and so does "-1", since an unsigned parse
  // takes no minus sign.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return numbered_level(number);
}

std::uint64_t log_level_argument(py::handle value) {
  if (PyLong_Check(value.ptr()) && !PyBool_Check(value.ptr())) {
    const unsigned long long number = PyLong_AsUnsignedLongLong(value.ptr());
    // The failed conversion returned the largest 64-bit value, which the range check rejects. The
    // pending error has to go before `refuse` calls `repr`.
    if (PyErr_Occurred()) PyErr_Clear();  // negative or past 64 bits: no level either
    if (const auto level = numbered_level(number)) return *level;
    refuse(value);
  }
  if (!PyUnicode_Check(value.ptr())) binding_kit::throw_expected(value, "str or int", "log_level");
  if (const auto level = parse_log_level(binding_kit::extract_str(value, "log_level"))) return *level;
  refuse(value);
}

}  // namespace tarvensim_python::render_app
