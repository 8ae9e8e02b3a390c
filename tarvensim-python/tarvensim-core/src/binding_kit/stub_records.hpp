#pragma once

// Records of the module-level functions for the type-stub generator
// (scripts/generate-stubs). A function's record is registered when the module's
// library is loaded and is read only by the generator; calls never look at it.

#include <span>
#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// One argument as the stubs show it.
struct StubArgument {
  const char* name;
  /// The default as Python text ("None"), or null for a required argument.
  const char* default_text = nullptr;
};

/// What the stubs show of one function: its module, name, arguments, return
/// annotation and docstring (whose first line is the text signature).
struct FunctionStub {
  const char* module;
  const char* name;
  std::span<const StubArgument> arguments;
  const char* returns;
  const char* doc;
};

/// Registers a record at load time: define one at namespace scope beside the record.
/// Registrations link themselves into a list, so registering allocates nothing and
/// cannot fail.
class StubRegistration {
public:
  explicit StubRegistration(const FunctionStub& stub);
  StubRegistration(const StubRegistration&) = delete;
  StubRegistration& operator=(const StubRegistration&) = delete;

private:
  friend std::vector<const FunctionStub*> function_stubs();
  const FunctionStub& stub_;
  const StubRegistration* next_ = nullptr;
};

/// The registered records, in registration order.
std::vector<const FunctionStub*> function_stubs();

/// Adds the private function `_function_stubs()`, which returns the records as a
/// new list of dicts with the keys "module", "name", "arguments" (a list of
/// (name, default text or None) tuples), "returns" and "doc".
void add_function_stubs(pybind11::module_& module);

}  // namespace tarvensim_python::binding_kit
