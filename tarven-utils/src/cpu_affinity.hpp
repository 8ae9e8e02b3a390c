#pragma once

// The CPU-affinity facility of the shared worker pool: which cores the process may
// run on, and binding a worker thread to one of them (Linux scheduler masks).

#include <sched.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace tarven_utils::cpu_affinity {

/// A set of CPU core ids in increasing order.
using CoreIds = std::vector<std::size_t>;

/// The cores the process may run on (the scheduler mask of the process), in
/// increasing order; none when the mask cannot be read.
std::optional<CoreIds> available_core_ids();

/// A scheduler mask on the heap, wide enough for `cpus()` cores; glibc's fixed
/// cpu_set_t stops at 1024 cores, so every mask here is sized at run time.
class CpuMask {
public:
  /// A mask of no cores, for at least `cpus` cores.
  explicit CpuMask(std::size_t cpus);

  std::size_t bytes() const;
  std::size_t cpus() const { return cpus_; }
  cpu_set_t* get() const { return set_.get(); }

private:
  static void free_set(cpu_set_t* set);

  std::size_t cpus_;
  std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set_;
};

/// Binds the calling thread to one core and puts its own mask back, in masks kept
/// from one binding to the next: a worker pinned on every entry into an arena
/// allocates only on its first entry (or when the masks must grow).
class WorkerPin {
public:
  /// Saves the calling thread's mask and restricts the thread to `core`. False,
  /// with nothing changed, when the scheduler refuses (a core beyond the machine
  /// or outside the process's cpuset). A mask that cannot be read is not saved,
  /// and `restore` then leaves the thread bound.
  bool bind(std::size_t core);

  /// Puts back the mask saved by the last successful `bind`, once.
  void restore();

private:
  /// Reads the calling thread's mask into `reading_`.
  bool read_current();

  std::optional<CpuMask> reading_;
  std::optional<CpuMask> saved_;
  std::optional<CpuMask> bound_;
  bool holds_saved_ = false;
};

}  // namespace tarven_utils::cpu_affinity
