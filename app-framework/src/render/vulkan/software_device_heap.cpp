#include "app_framework/render/software_device_heap.hpp"

#include <malloc.h>

#include <mutex>

namespace app_framework::render {

namespace {

std::mutex holds_lock;
std::size_t holds = 0;

void set_thresholds(int trim, int mmap) {
  mallopt(M_TRIM_THRESHOLD, trim);
  mallopt(M_MMAP_THRESHOLD, mmap);
}

}  // namespace

SoftwareDeviceHeap::SoftwareDeviceHeap() {
  const std::lock_guard guard(holds_lock);
  // 32 MiB is glibc's largest mmap threshold on 64-bit systems.
  if (holds++ == 0) set_thresholds(1 << 30, 32 << 20);
}

SoftwareDeviceHeap::~SoftwareDeviceHeap() {
  const std::lock_guard guard(holds_lock);
  // glibc's defaults (DEFAULT_TRIM_THRESHOLD, DEFAULT_MMAP_THRESHOLD_MIN).
  if (--holds == 0) set_thresholds(128 << 10, 128 << 10);
}

std::size_t software_device_heap_holds() {
  const std::lock_guard guard(holds_lock);
  return holds;
}

}  // namespace app_framework::render
