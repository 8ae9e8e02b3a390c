#include "software_device_heap.hpp"

#include <malloc.h>

#include <mutex>

namespace app_framework::render {

void keep_freed_heap_for_software_device() {
  static std::once_flag tuned;
  std::call_once(tuned, [] {
    constexpr int kTrimThreshold = 1 << 30;
    // glibc's largest mmap threshold on 64-bit systems.
    constexpr int kMmapThreshold = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  });
}

}  // namespace app_framework::render
