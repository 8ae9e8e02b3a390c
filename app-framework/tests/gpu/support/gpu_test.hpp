#pragma once

// The shared fixture of the GPU tests: one device per test process (made on first use),
// and a test fails when the validation layer reported any error during it.

#include <memory>

#include <gtest/gtest.h>

#include "app_framework/render/render_device.hpp"

namespace app_framework_test {

class GpuTest : public ::testing::Test {
protected:
  static app_framework::render::RenderDevice& device();
  void SetUp() override;
  void TearDown() override;
};

}  // namespace app_framework_test
