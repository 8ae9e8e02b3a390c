#pragma once

// The kit's last steps on the module's classes, once they are made: calls that do not
// fit are refused in Python's words (arity_messages.hpp), property accessors included
// (property_words.hpp), an instance whose value no constructor made converts to nothing
// (unmade_values.hpp), an instance's class is not replaced (class_assignment.hpp), and the
// copy protocol is refused (copy_protocol.hpp). A class made on first use after the module was filled
// (a scene-descriptor class reached only through the attributes that hold its objects)
// takes the same steps as it is made.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The steps over every class of `module` and its submodules made so far.
void treat_classes(pybind11::module_& module);

/// The steps for `cls`, just made in the module or one of its submodules; nothing before
/// `treat_classes` has run, which meets the class then.
void treat_class_made_later(pybind11::handle cls);

}  // namespace tarvensim_python::binding_kit
