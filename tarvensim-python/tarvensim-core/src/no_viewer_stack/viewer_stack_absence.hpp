#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::no_viewer_stack {

/// In a module built without rendering (TARVEN_RENDER=OFF): the names the viewer stack
/// adds (`render`, `viewer`, the bake functions and the launcher) fail with "tarvensim
/// was built without rendering (TARVEN_RENDER=OFF): tarvensim.<name> is not available".
/// Read as attributes they raise AttributeError (a module `__getattr__`, so `hasattr`
/// stays false); imported (`import tarvensim.render`, `from tarvensim import viewer`)
/// they raise ImportError: the module gets an empty `__path__`, so that Python asks the
/// finders, and a finder appended to `sys.meta_path` refuses the two submodules. Other
/// missing names fail as in any module.
void add_viewer_stack_absence(pybind11::module_& module);

}  // namespace tarvensim_python::no_viewer_stack
