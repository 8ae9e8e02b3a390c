#include "binding_kit/memory_budget.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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

/// What the process holds now of its address space and of its data (the private
/// writable mappings RLIMIT_DATA counts): the first and the sixth field of
/// /proc/self/statm, in pages. Zero where the file cannot be read.
struct CurrentUse {
  double address_space = 0.0;
  double data = 0.0;
};

CurrentUse current_use(double page_size) {
  CurrentUse use;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    unsigned long long size = 0, resident = 0, shared = 0, text = 0, library = 0, data = 0;
    if (std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &library, &data) == 6) {
      use = {static_cast<double>(size) * page_size, static_cast<double>(data) * page_size};
    }
    std::fclose(statm);
  }
  return use;
}

}  // namespace

double memory_limit_bytes() {
  const double page_size = static_cast<double>(sysconf(_SC_PAGE_SIZE));
  const double physical = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * page_size;
  const CurrentUse use = current_use(page_size);
  return std::min({physical, soft_limit(RLIMIT_AS) - use.address_space, soft_limit(RLIMIT_DATA) - use.data});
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
