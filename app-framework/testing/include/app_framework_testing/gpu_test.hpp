#pragma once

// The shared fixture of the GPU tests. A test uses one device: the process's own
// (`device()`, made on first use) or the one an app's RenderPlugin makes (`make_app`).
// A test fails when the validation layer reported any error on it.

#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app_framework/app/app.hpp"
#include "app_framework/render/render_device.hpp"

namespace app_framework_testing {

class GpuTest : public ::testing::Test {
public:
  /// build/test-output (TARVEN_TEST_OUTPUT), where failing picture tests and the pipeline
  /// cache file go.
  static std::filesystem::path output_dir();

protected:
  static app_framework::render::RenderDevice& device();
  /// An app with RenderPlugin and a device (validation on, pipeline cache under build/),
  /// kept by the fixture until the test's validation errors are checked.
  app_framework::app::App& make_app();
  /// As make_app, with the device's creation settings changed by `adjust` first.
  app_framework::app::App& make_app(const std::function<void(app_framework::render::RenderCreation&)>& adjust);
  /// The device of an app from make_app.
  static app_framework::render::RenderDevice& device_of(app_framework::app::App& app);
  void SetUp() override;
  void TearDown() override;

private:
  std::unique_ptr<app_framework::app::App> app_;
};

}  // namespace app_framework_testing
