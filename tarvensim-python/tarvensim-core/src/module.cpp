#include <pybind11/pybind11.h>
PYBIND11_MODULE(tarvensim, m) { (void)m; }
