/*
 * Maps C++ exceptions that leave bound functions to Python errors while keeping their text.
 * register_fault installs one translator: a tarven_utils::Fault becomes the Fault class, an
 * exception with UTF-8 text is rethrown for the translators registered earlier, and one with other
 * bytes takes its class from standard_type and its text from set_error_text.
 */
#include "binding_kit/fault_translation.hpp"

#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

/// Whether `text` decodes as UTF-8; PyErr_SetString would otherwise leave the
/// exception without a message.
bool is_utf8(const char* text) {
  py::object decoded = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(std::strlen(text)), "strict"));
  if (decoded) return true;
  // The failed probe has set a UnicodeDecodeError, which must not linger beside the error set
  // later.
  PyErr_Clear();
  return false;
}

/// The Python type pybind11 gives a standard exception.
PyObject* standard_type(const std::exception& error) {
  if (dynamic_cast<const std::out_of_range*>(&error) != nullptr) return PyExc_IndexError;
  if (dynamic_cast<const std::overflow_error*>(&error) != nullptr) return PyExc_OverflowError;
  if (dynamic_cast<const std::invalid_argument*>(&error) != nullptr ||
      dynamic_cast<const std::domain_error*>(&error) != nullptr ||
      dynamic_cast<const std::length_error*>(&error) != nullptr ||
      dynamic_cast<const std::range_error*>(&error) != nullptr) {
    return PyExc_ValueError;
  }
  return PyExc_RuntimeError;
}

}  // namespace

void set_error_text(PyObject* type, std::string_view message) {
  py::object text = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeFSDefaultAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
  if (!text) return;  // the decoder's own error (MemoryError) stands
  PyErr_SetObject(type, text.ptr());
}

void register_fault(py::module_& module) {
  // The translator is a plain function pointer and can capture nothing, so the class sits in a
  // static; release() keeps its reference for good.
  static py::handle fault_type = py::exception<tarven_utils::Fault>(module, "Fault", PyExc_BaseException).release();
  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const tarven_utils::Fault& fault) {
      set_error_text(fault_type.ptr(), fault.message());
    } catch (const py::error_already_set&) {
      // This handler and the next two must come before std::exception, their base: there, a
      // bad_alloc with undecodable text would become standard_type's RuntimeError instead of
      // MemoryError.
      throw;
    } catch (const py::builtin_exception&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      // pybind11's own translation, unless the text would be lost.
      if (is_utf8(error.what())) throw;
      set_error_text(standard_type(error), error.what());
    }
  });
}

}  // namespace tarvensim_python::binding_kit
