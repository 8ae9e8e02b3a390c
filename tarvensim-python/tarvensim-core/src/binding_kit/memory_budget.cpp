#include "binding_kit/memory_budget.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

namespace {

double soft_limit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1e300;
  return static_cast<double>(limit.rlim_cur);
}

}  // namespace

double memory_limit_bytes() {
  const double physical = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGE_SIZE));
  return std::min({physical, soft_limit(RLIMIT_AS), soft_limit(RLIMIT_DATA)});
}

bool fits_in_memory(double bytes) {
  constexpr double kAlwaysAffordable = 64.0 * 1024.0 * 1024.0;
  return bytes <= kAlwaysAffordable || bytes <= memory_limit_bytes();
}

void raise_memory_error(double bytes, std::string_view what, std::string_view verb) {
  constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
  const std::string message = fmt::format("{} {} {:.1f} GiB", what, verb, bytes / kGiB);
  PyErr_SetString(PyExc_MemoryError, message.c_str());
  throw pybind11::error_already_set();
}

void require_memory(double bytes, std::string_view what, std::string_view verb) {
  if (!fits_in_memory(bytes)) raise_memory_error(bytes, what, verb);
}

}  // namespace tarvensim_python::binding_kit
