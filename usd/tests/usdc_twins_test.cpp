// Every text fixture under testdata/usd/ has a binary twin written by the test crate
// writer; both forms must read to the same layer and compose to the same stage.

#include <gtest/gtest.h>

#include <fstream>

#include "fixture_path.hpp"
#include "support/crate_writer.hpp"
#include "support/stage_dump.hpp"
#include "usd/stage.hpp"
#include "usd/usdc_reader.hpp"

namespace usd {
namespace {

namespace fs = std::filesystem;
using testing::fixture;

/// The text fixtures that read; the deliberately broken ones have no twin.
std::vector<fs::path> text_fixtures() {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(fixture(""))) {
    if (entry.path().extension() == ".usda" && read_layer_file(entry.path())) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

fs::path twin(const fs::path& text) { return fs::path(text).replace_extension(".usdc"); }

TEST(UsdcTwins, EachTextFixtureAndItsTwinReadToTheSameLayer) {
  for (const fs::path& text : text_fixtures()) {
    auto expected = read_layer_file(text);
    auto binary = read_layer_file(twin(text));
    ASSERT_TRUE(expected) << expected.error().message();
    ASSERT_TRUE(binary) << binary.error().message();
    EXPECT_EQ(binary->dump(), expected->dump()) << twin(text);
  }
}

TEST(UsdcTwins, EachTextFixtureAndItsTwinComposeToTheSameStage) {
  for (const fs::path& text : text_fixtures()) {
    auto expected = Stage::open(text);
    auto binary = Stage::open(twin(text));
    ASSERT_EQ(expected.has_value(), binary.has_value()) << text;
    if (!expected) continue;
    EXPECT_EQ(testing::dump_stage(*binary), testing::dump_stage(*expected)) << twin(text);
  }
}

// The twins are the writer's output; TARVEN_WRITE_USDC_TWINS=1 rewrites them.
TEST(UsdcTwins, TwinsAreWhatTheWriterMakesOfTheirTextFixtures) {
  bool rewrite = std::getenv("TARVEN_WRITE_USDC_TWINS") != nullptr;
  for (const fs::path& text : text_fixtures()) {
    auto layer = read_layer_file(text);
    ASSERT_TRUE(layer) << layer.error().message();
    std::string bytes = testing::write_usdc(*layer);
    if (rewrite) std::ofstream(twin(text), std::ios::binary) << bytes;
    EXPECT_EQ(testing::read_text(twin(text)), bytes) << twin(text);
  }
}

}  // namespace
}  // namespace usd
