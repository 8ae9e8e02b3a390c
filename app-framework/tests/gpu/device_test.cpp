/*
 * Checks what the render device reports about itself, when it refuses to be created, when
 * completion callbacks run and which libraries stay loaded after it is gone.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "app_framework/render/buffer.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "app_framework_testing/held_vulkan_libraries.hpp"

namespace app_framework_test {

using app_framework_testing::GpuTest;
using app_framework_testing::held_vulkan_libraries;

using namespace app_framework::render;

class DeviceTest : public GpuTest {};

TEST_F(DeviceTest, TheDeviceIsLavapipeWithExternalMemoryAndTimestamps) {
  EXPECT_TRUE(device().is_cpu_device());
  EXPECT_TRUE(device().has_external_memory_fd());
  EXPECT_TRUE(device().has_timestamps());
  EXPECT_NE(device().format_features(VK_FORMAT_R8G8B8A8_UNORM) & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT, 0u);
}

TEST_F(DeviceTest, ADeviceThatMustBeAGpuIsNotFoundOnLavapipe) {
  RenderCreation creation;
  creation.validation = false;
  // Holds only where Vulkan offers no hardware device; on a machine that exposes one, creation
  // would succeed.
  creation.allow_cpu_device = false;
  const auto created = RenderDevice::create(creation);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message(), "No Vulkan 1.3 device with a graphics and compute queue was found");
}

TEST_F(DeviceTest, ACompletionCallbackRunsOnceTheWorkBeforeItHasFinished) {
  RenderDevice& gpu = device();
  int calls = 0;
  gpu.on_submitted_work_done([&] { ++calls; });
  // With nothing in flight the callback runs inside the call itself.
  EXPECT_EQ(calls, 1) << "nothing was in flight";
  auto buffer = Buffer::create(gpu, {"written", 16, BufferUsage::CopyDst});
  const std::uint32_t words[4] = {1, 2, 3, 4};
  write_buffer(gpu, buffer, 0, std::as_bytes(std::span(words)));
  // The upload above is still pending, so this callback is held back until wait_idle. The later
  // poll must not run it again.
  gpu.on_submitted_work_done([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  gpu.wait_idle();
  EXPECT_EQ(calls, 2);
  gpu.poll();
  EXPECT_EQ(calls, 2);
}

TEST_F(DeviceTest, TheDriverAndTheValidationLayerStayLoadedAfterTheirLastInstanceIsGone) {
  RenderCreation creation;
  creation.validation = true;
  // The device is a temporary, destroyed before the loop starts.
  ASSERT_TRUE(RenderDevice::create(creation));
  for (const char* library : held_vulkan_libraries) {
    // RTLD_NOLOAD never loads anything: it yields a handle only if the library is already in the
    // process. That handle adds a reference, which dlclose gives back.
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << library;
    if (handle) dlclose(handle);
  }
}

}  // namespace app_framework_test
