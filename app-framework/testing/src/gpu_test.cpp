/*
 * Hands out GPU devices created with validation on and turns the errors collected on them into
 * test failures. The process's device sits in a function-local static and is shared by the tests
 * that ask for it, while an app and its device belong to one test. After each test both are
 * checked if they exist, and then the app is destroyed.
 */
#include "app_framework_testing/gpu_test.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"

namespace app_framework_testing {

using app_framework::render::RenderDevice;

namespace {

app_framework::render::RenderCreation test_creation() {
  app_framework::render::RenderCreation creation;
  creation.application_name = "app_framework_gpu_tests";
  creation.validation = true;
  creation.pipeline_cache_file = (GpuTest::output_dir() / "app-framework-pipelines.bin").string();
  return creation;
}

// Returned by reference so that device() can fill it, and TearDown can see it is still empty
// without creating a device.
std::shared_ptr<RenderDevice>& process_device() {
  static std::shared_ptr<RenderDevice> device;
  return device;
}

void report(RenderDevice& device) {
  // Work still running on the GPU finishes first, so that errors it raises are counted in this
  // test.
  device.wait_idle();
  for (const std::string& error : device.take_validation_errors()) ADD_FAILURE() << "Vulkan validation: " << error;
}

}  // namespace

RenderDevice& GpuTest::device() {
  std::shared_ptr<RenderDevice>& device = process_device();
  if (!device) {
    auto created = RenderDevice::create(test_creation());
    if (!created) throw std::runtime_error(created.error().message());
    device = *created;
  }
  return *device;
}

app_framework::app::App& GpuTest::make_app() {
  return make_app([](app_framework::render::RenderCreation&) {});
}

app_framework::app::App& GpuTest::make_app(
    const std::function<void(app_framework::render::RenderCreation&)>& adjust) {
  app_framework::render::RenderCreation creation = test_creation();
  adjust(creation);
  // The fixture holds one app: a second call in the same test destroys the earlier one, and
  // references to it dangle.
  app_ = std::make_unique<app_framework::app::App>();
  app_->add_plugins(app_framework::render::RenderPlugin(std::move(creation)));
  return *app_;
}

RenderDevice& GpuTest::device_of(app_framework::app::App& app) {
  return app_framework::render::render_device(app_framework::render::render_app(app).world());
}

std::filesystem::path GpuTest::output_dir() {
  const char* dir = std::getenv("TARVEN_TEST_OUTPUT");
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "tarven-test-output";
}

void GpuTest::SetUp() {
  const char* validation = std::getenv("TARVEN_VK_VALIDATION");
  ASSERT_TRUE(validation && std::string(validation) == "1") << "GPU tests run with TARVEN_VK_VALIDATION=1";
}

void GpuTest::TearDown() {
  if (process_device()) report(*process_device());
  // This device is reached through the app, so the check has to come before the reset.
  if (app_) report(device_of(*app_));
  app_.reset();
}

}  // namespace app_framework_testing
