#pragma once

// The shared fixture of the GPU tests: one device per test process (made on first use),
// and a test fails when the validation layer reported any error during it.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app_framework/render/render_device.hpp"

namespace app_framework_test {

class GpuTest : public ::testing::Test {
protected:
  static app_framework::render::RenderDevice& device();
  /// build/test-output (TARVEN_TEST_OUTPUT), where failing picture tests and the pipeline
  /// cache file go.
  static std::filesystem::path output_dir();
  void SetUp() override;
  void TearDown() override;
};

}  // namespace app_framework_test
