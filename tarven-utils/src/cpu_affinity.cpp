#include "cpu_affinity.hpp"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace tarven_utils::cpu_affinity {

namespace {

/// Far beyond any machine; bounds the masks we allocate for ids we are handed.
constexpr std::size_t kMaxCpus = std::size_t{1} << 20;

/// A heap-allocated scheduler mask wide enough for `cpus` cores; glibc's fixed
/// cpu_set_t stops at 1024 cores, so every mask here is sized at run time.
class CpuMask {
public:
  explicit CpuMask(std::size_t cpus)
      : cpus_(std::max<std::size_t>(cpus, 1)), set_(CPU_ALLOC(cpus_), &free_set) {
    CPU_ZERO_S(bytes(), set_.get());
  }

  std::size_t bytes() const { return CPU_ALLOC_SIZE(cpus_); }
  std::size_t cpus() const { return cpus_; }
  cpu_set_t* get() const { return set_.get(); }

  void add(std::size_t cpu) { CPU_SET_S(cpu, bytes(), set_.get()); }

  CoreIds members() const {
    CoreIds ids;
    // CPU_ALLOC rounds the size up to whole words; every bit in it is a valid core id.
    const std::size_t bits = bytes() * 8;
    for (std::size_t cpu = 0; cpu < bits; ++cpu) {
      if (CPU_ISSET_S(cpu, bytes(), set_.get())) ids.push_back(cpu);
    }
    return ids;
  }

private:
  static void free_set(cpu_set_t* set) { CPU_FREE(set); }

  std::size_t cpus_;
  std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set_;
};

/// Reads a mask with `read(bytes, set)` (returning 0 or an errno value), doubling
/// the mask until the kernel's mask fits (EINVAL means it was too small).
template <class Read>
std::optional<CoreIds> read_mask(Read read) {
  for (std::size_t cpus = 1024; cpus <= kMaxCpus; cpus *= 2) {
    CpuMask mask(cpus);
    const int error = read(mask.bytes(), mask.get());
    if (error == 0) return mask.members();
    if (error != EINVAL) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<CoreIds> available_core_ids() {
  return read_mask([](std::size_t bytes, cpu_set_t* set) {
    // pid 0 with sched_getaffinity reads the calling thread's mask; the process's
    // own mask is that of its main thread, whose thread id is the process id.
    return sched_getaffinity(getpid(), bytes, set) == 0 ? 0 : errno;
  });
}

std::optional<CoreIds> current_thread_core_ids() {
  return read_mask([](std::size_t bytes, cpu_set_t* set) {
    return pthread_getaffinity_np(pthread_self(), bytes, set);
  });
}

bool set_current_thread_core_ids(const CoreIds& core_ids) {
  if (core_ids.empty()) return false;
  const std::size_t highest = *std::max_element(core_ids.begin(), core_ids.end());
  if (highest >= kMaxCpus) return false;
  CpuMask mask(highest + 1);
  for (std::size_t cpu : core_ids) mask.add(cpu);
  return pthread_setaffinity_np(pthread_self(), mask.bytes(), mask.get()) == 0;
}

}  // namespace tarven_utils::cpu_affinity
