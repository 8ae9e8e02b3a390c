#include "gpu_test.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace app_framework_test {

using app_framework::render::RenderDevice;

RenderDevice& GpuTest::device() {
  static std::shared_ptr<RenderDevice> device = [] {
    app_framework::render::RenderCreation creation;
    creation.application_name = "app_framework_gpu_tests";
    auto created = RenderDevice::create(creation);
    if (!created) throw std::runtime_error(created.error().message());
    return *created;
  }();
  return *device;
}

std::filesystem::path GpuTest::output_dir() {
  const char* dir = std::getenv("TARVEN_TEST_OUTPUT");
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "tarven-test-output";
}

void GpuTest::SetUp() {
  ASSERT_TRUE(device().validation_enabled()) << "GPU tests run with TARVEN_VK_VALIDATION=1";
  device().take_validation_errors();
}

void GpuTest::TearDown() {
  device().wait_idle();
  for (const std::string& error : device().take_validation_errors()) ADD_FAILURE() << "Vulkan validation: " << error;
}

}  // namespace app_framework_test
