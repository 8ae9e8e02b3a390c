#include "cpu_affinity.hpp"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tarven_utils::cpu_affinity {

namespace {

/// Far beyond any machine; bounds the masks we allocate for ids we are handed.
constexpr std::size_t kMaxCpus = std::size_t{1} << 20;
/// The first width tried when reading a mask of the kernel's width.
constexpr std::size_t kFirstReadCpus = 1024;

CoreIds members(const CpuMask& mask) {
  CoreIds ids;
  // CPU_ALLOC rounds the size up to whole words; every bit in it is a valid core id.
  const std::size_t bits = mask.bytes() * 8;
  for (std::size_t cpu = 0; cpu < bits; ++cpu) {
    if (CPU_ISSET_S(cpu, mask.bytes(), mask.get())) ids.push_back(cpu);
  }
  return ids;
}

/// Reads a mask into `mask` with `read(bytes, set)` (returning 0 or an errno
/// value), widening it until the kernel's mask fits (EINVAL means it was too
/// small). A mask already wide enough is read in place, without allocating.
template <class Read>
bool read_into(std::optional<CpuMask>& mask, Read read) {
  for (std::size_t cpus = std::max(kFirstReadCpus, mask ? mask->cpus() : 0); cpus <= kMaxCpus; cpus *= 2) {
    if (!mask || mask->cpus() < cpus) mask.emplace(cpus);
    const int error = read(mask->bytes(), mask->get());
    if (error == 0) return true;
    if (error != EINVAL) return false;
  }
  return false;
}

}  // namespace

CpuMask::CpuMask(std::size_t cpus) : cpus_(std::max<std::size_t>(cpus, 1)), set_(CPU_ALLOC(cpus_), &free_set) {
  CPU_ZERO_S(bytes(), set_.get());
}

std::size_t CpuMask::bytes() const { return CPU_ALLOC_SIZE(cpus_); }

void CpuMask::free_set(cpu_set_t* set) { CPU_FREE(set); }

std::optional<CoreIds> available_core_ids() {
  std::optional<CpuMask> mask;
  const bool read = read_into(mask, [](std::size_t bytes, cpu_set_t* set) {
    // pid 0 with sched_getaffinity reads the calling thread's mask; the process's
    // own mask is that of its main thread, whose thread id is the process id.
    return sched_getaffinity(getpid(), bytes, set) == 0 ? 0 : errno;
  });
  if (!read) return std::nullopt;
  return members(*mask);
}

bool WorkerPin::read_current() {
  return read_into(reading_, [](std::size_t bytes, cpu_set_t* set) {
    return pthread_getaffinity_np(pthread_self(), bytes, set);
  });
}

bool WorkerPin::bind(std::size_t core) {
  const bool read = read_current();
  if (core >= kMaxCpus) return false;
  if (!bound_ || bound_->cpus() <= core) bound_.emplace(core + 1);
  CPU_ZERO_S(bound_->bytes(), bound_->get());
  CPU_SET_S(core, bound_->bytes(), bound_->get());
  if (pthread_setaffinity_np(pthread_self(), bound_->bytes(), bound_->get()) != 0) return false;
  // Only a successful binding replaces the saved mask; swapping keeps both masks.
  if (read) std::swap(saved_, reading_);
  holds_saved_ = read;
  return true;
}

void WorkerPin::restore() {
  if (!holds_saved_) return;
  holds_saved_ = false;
  pthread_setaffinity_np(pthread_self(), saved_->bytes(), saved_->get());
}

}  // namespace tarven_utils::cpu_affinity
