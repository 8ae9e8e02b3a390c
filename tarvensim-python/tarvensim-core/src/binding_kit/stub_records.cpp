#include "binding_kit/stub_records.hpp"

#include "binding_kit/direct_calls.hpp"
#include "binding_kit/function_record.hpp"
#include "binding_kit/recorded_class.hpp"

namespace py = pybind11;

namespace tarvensim_python::binding_kit {

namespace {

// Constant-initialised, so the list is empty before the registrations of any file run.
constinit const StubRegistration* first_registration = nullptr;
constinit const StubRegistration** next_link = &first_registration;
constinit const EnumStubRegistration* first_enum_registration = nullptr;
constinit const EnumStubRegistration** next_enum_link = &first_enum_registration;

py::dict stub_dict(const FunctionStub& stub) {
  py::list arguments;
  for (const StubArgument& argument : stub.arguments) {
    // A null default text becomes None.
    arguments.append(py::make_tuple(argument.name, argument.default_text));
  }
  py::dict out;
  out["module"] = stub.module;
  out["name"] = stub.name;
  out["arguments"] = arguments;
  out["returns"] = stub.returns;
  out["doc"] = stub.doc;
  return out;
}

/// The function behind a class attribute or a bound method.
py::handle function_behind(py::handle callable) {
  PyObject* object = callable.ptr();
  if (PyMethod_Check(object)) object = PyMethod_Function(object);
  object = wrapped_by_direct_method(object).ptr();
  if (PyInstanceMethod_Check(object)) object = PyInstanceMethod_Function(object);
  return object;
}

// The signatures of the function's overloads as the kit recorded them: the docstrings
// leave the signatures out, so this is the only place they remain.
py::list overload_signatures(py::handle callable) {
  py::list out;
  const py::handle function = function_behind(callable);
  if (!function) return out;
  if (const FunctionRecord* record = record_of_function(function)) {
    for (const OverloadRecord& overload : record->overloads) out.append(overload.signature);
  }
  return out;
}

}  // namespace

StubRegistration::StubRegistration(const FunctionStub& stub) : stub_(stub) {
  *next_link = this;
  next_link = &next_;
}

std::vector<const FunctionStub*> function_stubs() {
  std::vector<const FunctionStub*> out;
  for (const StubRegistration* r = first_registration; r != nullptr; r = r->next_) out.push_back(&r->stub_);
  return out;
}

EnumStubRegistration::EnumStubRegistration(const EnumStub& stub) : stub_(stub) {
  *next_enum_link = this;
  next_enum_link = &next_;
}

std::vector<const EnumStub*> enum_stubs() {
  std::vector<const EnumStub*> out;
  for (const EnumStubRegistration* r = first_enum_registration; r != nullptr; r = r->next_) out.push_back(&r->stub_);
  return out;
}

void add_function_stubs(py::module_& module) {
  binding_kit::def(
      module, "_function_stubs",
      [] {
        py::list out;
        for (const FunctionStub* stub : function_stubs()) out.append(stub_dict(*stub));
        return out;
      },
      "_function_stubs()\nThe records of the module-level functions for the type-stub generator.");
  binding_kit::def(module, "_overload_signatures", &overload_signatures, py::arg("callable"),
                   "_overload_signatures(callable)\nThe typed signatures of a bound function's overloads for the "
                   "type-stub generator.");
}

void add_member_stubs(py::module_& module) {
  binding_kit::def(
      module, "_member_stubs",
      [] {
        py::list out;
        for (const EnumStub* stub : enum_stubs()) {
          py::list members;
          for (const MemberDoc& member : stub->members) members.append(py::make_tuple(member.name, member.doc));
          py::dict record;
          record["module"] = stub->module;
          record["class"] = stub->class_name;
          record["members"] = members;
          out.append(record);
        }
        return out;
      },
      "_member_stubs()\nThe documented enumeration members for the type-stub generator.");
}

}  // namespace tarvensim_python::binding_kit
