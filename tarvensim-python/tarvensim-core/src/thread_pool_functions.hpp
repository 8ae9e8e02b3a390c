#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python {

/// Adds `init_thread_pool(num_threads=None, core_ids=None)`.
void add_thread_pool_functions(pybind11::module_& module);

}  // namespace tarvensim_python
