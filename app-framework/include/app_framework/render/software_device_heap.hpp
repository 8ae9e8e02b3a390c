#pragma once

#include <cstddef>

namespace app_framework::render {

/// The C heap tuned for a device that runs on the CPU (lavapipe), for as long as one
/// lives. Its queue thread allocates each draw's shaded vertices with malloc and frees
/// them after the draw; glibc hands the freed top of that thread's arena back to the
/// kernel once it passes the trim threshold (128 KiB by default) and serves large blocks
/// with mmap, so the next draw takes a page fault on every page again: a third of that
/// thread's time in a frame of many views. While a hold lives, freed heap up to 1 GiB is
/// kept and blocks below 32 MiB come from the heap.
///
/// The last hold to end puts glibc's default thresholds (128 KiB each) back before the
/// device's threads free their last blocks: malloc_trim never shrinks the top of a
/// thread's arena, only a free does, so with the raised threshold kept every thread arena
/// the device's threads used stayed resident at its largest for the process's life.
/// Process-wide; a GPU device leaves the heap alone.
class SoftwareDeviceHeap {
public:
  SoftwareDeviceHeap();
  ~SoftwareDeviceHeap();
  SoftwareDeviceHeap(const SoftwareDeviceHeap&) = delete;
  SoftwareDeviceHeap& operator=(const SoftwareDeviceHeap&) = delete;
};

/// How many holds are alive (the devices on the CPU in the process).
std::size_t software_device_heap_holds();

}  // namespace app_framework::render
