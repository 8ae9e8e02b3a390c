#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/render/render_device.hpp"
#include "app_framework/render/software_device_heap.hpp"

namespace app_framework_test {

using namespace app_framework::render;

namespace {

std::shared_ptr<RenderDevice> cpu_device() {
  RenderCreation creation;
  creation.validation = false;
  auto created = RenderDevice::create(creation);
  if (!created) ADD_FAILURE() << created.error().message();
  return created ? *created : nullptr;
}

/// How many pages of a block of `bytes`, written and then freed on a thread of its own
/// (so in a thread arena, as the driver's threads allocate), are still resident.
std::size_t pages_resident_after_free(std::size_t bytes) {
  std::size_t resident = 0;
  std::thread([&] {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* block = std::malloc(bytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, bytes);
    // Whole pages inside the block; only the address is used after the free.
    const auto first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const std::size_t pages = bytes / page - 1;
    std::free(block);
    std::vector<unsigned char> flags(pages);
    // ENOMEM: the block's mapping is gone, none of it is resident.
    if (mincore(reinterpret_cast<void*>(first), pages * page, flags.data()) != 0) return;
    for (unsigned char flag : flags) resident += flag & 1;
  }).join();
  return resident;
}

}  // namespace

TEST(SoftwareDeviceHeapTest, EveryDeviceOnTheCpuHoldsTheTuningUntilItEndsAndTheHoldsReturnToTheirStart) {
  const std::size_t start = software_device_heap_holds();
  for (int cycle = 0; cycle < 3; ++cycle) {
    auto first = cpu_device();
    ASSERT_TRUE(first && first->is_cpu_device());
    EXPECT_EQ(software_device_heap_holds(), start + 1);
    auto second = cpu_device();
    EXPECT_EQ(software_device_heap_holds(), start + 2);
    first.reset();
    EXPECT_EQ(software_device_heap_holds(), start + 1) << "the other device still runs";
    second.reset();
    EXPECT_EQ(software_device_heap_holds(), start);
  }
}

TEST(SoftwareDeviceHeapTest, AFreedBlockStaysResidentOnlyWhileADeviceOnTheCpuLives) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator replaces glibc's malloc, whose thresholds the device "
                  "sets (mallopt has no effect on it), and holds freed blocks in its quarantine";
#endif
  ASSERT_EQ(software_device_heap_holds(), 0u) << "another device holds the heap";
  constexpr std::size_t kBlock = 8 << 20;
  const std::size_t pages = kBlock / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) - 1;
  auto device = cpu_device();
  ASSERT_TRUE(device);
  // The draws' buffers: kept, so the next draw does not fault its pages in again.
  EXPECT_EQ(pages_resident_after_free(kBlock), pages);
  device.reset();
  // After the last device: handed back, as by a process that never rendered.
  EXPECT_EQ(pages_resident_after_free(kBlock), 0u);
}

}  // namespace app_framework_test
