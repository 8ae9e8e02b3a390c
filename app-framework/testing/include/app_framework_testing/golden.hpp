#pragma once

// Picture tests against goldens in testdata/golden/<folder>/<test>.png. A picture passes
// when at least 99.5 % of its pixels are within 2/255 of the golden in every channel and
// the mean difference over all channels is at most 0.5/255. A failure writes the actual
// picture and a difference image (|actual − golden|, scaled up) under
// build/test-output/<folder>/. With TARVEN_UPDATE_GOLDENS=1 (scripts/update-goldens) the
// golden is rewritten instead.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app_framework/image/image.hpp"

namespace app_framework_testing {

/// An RGBA8 image decoded from a PNG file, or nothing when it cannot be read.
std::optional<app_framework::image::Image> read_png(const std::filesystem::path& path);

::testing::AssertionResult matches_golden(const app_framework::image::Image& actual, const std::string& folder,
                                          const std::string& test);

}  // namespace app_framework_testing
