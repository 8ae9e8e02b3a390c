#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Raises TypeError with `message`.
[[noreturn]] void throw_type_error(const std::string& message);

/// Raises TypeError("'<type of value>' object cannot be converted to '<target>'"),
/// the refusal of an object that is not an instance of the class `target`.
[[noreturn]] void throw_cannot_convert(pybind11::handle value, std::string_view target);

/// "'{type}' object is not initialized (no constructor made it)": the refusal of an
/// instance made by `Class.__new__` alone, or whose `__init__` failed.
std::string uninitialized_message(pybind11::handle value);

/// The same refusal of the argument `argument`: "argument '{argument}': '{type}' object
/// is not initialized (no constructor made it)".
std::string uninitialized_message(pybind11::handle value, std::string_view argument);

/// Raises TypeError `uninitialized_message(value, argument)`.
[[noreturn]] void throw_uninitialized(pybind11::handle value, std::string_view argument);

/// The str `value` as UTF-8 text for a message: a lone surrogate, which has no UTF-8
/// form, is written as its escape ("\\udcff"), as Python writes it on a console.
std::string message_text(pybind11::handle value);

/// The type of `value` as Python names it (`type(value).__name__`); a NumPy array
/// reads "numpy.ndarray of <dtype>", a NumPy scalar "numpy.<name>".
std::string type_text(pybind11::handle value);

/// The TypeError "expected {expected}, got {given}" of a value of the wrong type,
/// made while that error is pending. Its parts are kept so that a caller that knows
/// the argument names it (`with_argument_name`).
class ExpectedType : public pybind11::error_already_set {
public:
  ExpectedType(std::string expected, std::string given);
  const std::string& expected() const { return expected_; }
  const std::string& given() const { return given_; }

private:
  std::string expected_;
  std::string given_;
};

/// Raises ExpectedType: TypeError "expected {expected}, got {type of value}".
[[noreturn]] void throw_expected(pybind11::handle value, std::string_view expected);

/// Raises ExpectedType: TypeError "expected {expected}, got {given}".
[[noreturn]] void throw_expected_given(std::string_view expected, std::string given);

/// Raises TypeError "{argument}: expected {expected}, got {type of value}".
[[noreturn]] void throw_expected(pybind11::handle value, std::string_view expected, std::string_view argument);

/// Whether a conversion that failed with `error` must let it pass unchanged rather
/// than give its own refusal: an error that is not an Exception (KeyboardInterrupt,
/// SystemExit, tarvensim.Fault) or a MemoryError is never a value's wrong type.
bool passes_through(pybind11::error_already_set& error);

/// Clears the error pending in the interpreter, which a look at a value (its length,
/// its float value, its repr) left to say the value is not of one form, so that the
/// conversion tries the next; an error that passes through (`passes_through`: the
/// KeyboardInterrupt of a signal that came while the value's own code ran) is thrown
/// instead, and ends the call whatever form would have been tried next.
void clear_refusal_unless_passing_through();

/// Re-raises a TypeError pending in the interpreter as
/// TypeError("argument '<name>': <original text>"), and the UnicodeEncodeError of a str
/// with no UTF-8 form (a lone surrogate) as ValueError "<name>: <original text>"
/// ("name: 'utf-8' codec can't encode character '\udcff' in position 0: surrogates not
/// allowed"); other errors stay as they are.
[[noreturn]] void rethrow_for_argument(std::string_view name, pybind11::error_already_set& error);

/// Re-raises an ExpectedType as TypeError "{name}: expected {expected}, got {given}".
[[noreturn]] void rethrow_for_argument(std::string_view name, const ExpectedType& error);

/// Runs `convert` and names the argument in the TypeError or UnicodeEncodeError it may
/// raise (`rethrow_for_argument`).
template <class Convert>
auto with_argument_name(std::string_view name, Convert&& convert) {
  try {
    return std::forward<Convert>(convert)();
  } catch (const ExpectedType& error) {
    rethrow_for_argument(name, error);
  } catch (pybind11::error_already_set& error) {
    rethrow_for_argument(name, error);
  }
}

}  // namespace tarvensim_python::binding_kit
