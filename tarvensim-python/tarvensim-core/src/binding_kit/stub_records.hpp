#pragma once

// Records of the module-level functions and of enumeration members for the type-stub
// generator (scripts/generate-stubs). A record is registered when the module's library
// is loaded and is read only by the generator; calls never look at it.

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

/// The docstring the stubs show under one enumeration member.
struct MemberDoc {
  const char* name;
  const char* doc;
};

/// The documented members of one enumeration class.
struct EnumStub {
  const char* module;
  const char* class_name;
  std::span<const MemberDoc> members;
};

/// Registers an enumeration's record at load time, like `StubRegistration`.
class EnumStubRegistration {
public:
  explicit EnumStubRegistration(const EnumStub& stub);
  EnumStubRegistration(const EnumStubRegistration&) = delete;
  EnumStubRegistration& operator=(const EnumStubRegistration&) = delete;

private:
  friend std::vector<const EnumStub*> enum_stubs();
  const EnumStub stub_;
  const EnumStubRegistration* next_ = nullptr;
};

/// The registered enumeration records, in registration order.
std::vector<const EnumStub*> enum_stubs();

/// Adds the private function `_function_stubs()`, which returns the records as a
/// new list of dicts with the keys "module", "name", "arguments" (a list of
/// (name, default text or None) tuples), "returns" and "doc"; and the private
/// function `_overload_signatures(callable)`, which returns the typed signature
/// pybind11 made for each overload of a function the kit recorded
/// ("(self: tarvensim.SceneModel, data: handle) -> None"), in overload order, or an
/// empty list for any other callable.
void add_function_stubs(pybind11::module_& module);

/// Adds the private function `_member_stubs()`, which returns the enumeration records
/// as a new list of dicts with the keys "module", "class" and "members" (a list of
/// (member name, docstring) tuples).
void add_member_stubs(pybind11::module_& module);

}  // namespace tarvensim_python::binding_kit
