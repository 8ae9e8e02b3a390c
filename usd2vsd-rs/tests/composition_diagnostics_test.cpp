#include "usd2vsd_rs/composition_diagnostics.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tarven_log_testing/log_capture.hpp"
#include "velkora_usd_scene/usd_stage.hpp"

namespace usd2vsd_rs {
namespace {

using tarven_log_testing::LogCapture;
using velkora_usd_scene::UsdDiagnostic;
using velkora_usd_scene::UsdStage;

std::filesystem::path fixture(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return std::filesystem::path(root ? root : "testdata") / "usd" / "scene" / name;
}

TEST(CompositionDiagnostics, SummaryCountsKindsInOrderThenOneWarningPerDiagnostic) {
  auto stage = UsdStage::open(fixture("unresolved.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  std::vector<UsdDiagnostic> diagnostics = stage->diagnostics();
  ASSERT_EQ(diagnostics.size(), 2u);
  // A muted layer is never met while opening a stage here: the diagnostic comes straight
  // from a reader error of that kind.
  diagnostics.insert(diagnostics.begin() + 1,
                     UsdDiagnostic::from_composition_error(usd::CompositionError{
                         usd::CompositionErrorKind::MutedAssetPath, "muted layer @parts/hand.usda@ is not composed",
                         "MutedAssetPath { asset: \"parts/hand.usda\" }"}));
  const std::string file = stage->path();
  const std::string folder = std::filesystem::path(file).parent_path().string();
  LogCapture log;
  emit_composition_diagnostics(file, diagnostics);
  const std::string prefix = "usd2vsd_rs|warning|USD composition diagnostic for `" + file + "`: ";
  EXPECT_EQ(log.text(),
            "usd2vsd_rs|warning|USD composition diagnostics reported for `" + file + "`: total=3\n" +
                "  - MutedAssetPath=1\n" +
                "  - UnresolvedLayer=2\n" +
                prefix + "kind=UnresolvedLayer, message=could not open @parts/arm.usda@ for </Robot> (named in @" +
                file + "@): " + folder +
                "/parts/arm.usda is not a regular file, detail=UnresolvedLayer { asset: \"parts/arm.usda\", layer: \"" +
                file + "\", site: \"/Robot\" }\n" +
                prefix + "kind=MutedAssetPath, message=muted layer @parts/hand.usda@ is not composed, " +
                "detail=MutedAssetPath { asset: \"parts/hand.usda\" }\n" +
                prefix + "kind=UnresolvedLayer, message=could not open @parts/gripper.usda@ for </Gripper> " +
                "(named in @" + file + "@): " + folder +
                "/parts/gripper.usda is not a regular file, detail=UnresolvedLayer { asset: \"parts/gripper.usda\", " +
                "layer: \"" + file + "\", site: \"/Gripper\" }\n");
}

TEST(CompositionDiagnostics, ADiagnosticWithoutDetailHasNoDetailPart) {
  LogCapture log;
  emit_composition_diagnostics("/data/robot.usda", {UsdDiagnostic{"ArcCycle", "cycle at </A>", std::nullopt}});
  EXPECT_EQ(log.text(),
            "usd2vsd_rs|warning|USD composition diagnostics reported for `/data/robot.usda`: total=1\n"
            "  - ArcCycle=1\n"
            "usd2vsd_rs|warning|USD composition diagnostic for `/data/robot.usda`: kind=ArcCycle, "
            "message=cycle at </A>\n");
}

TEST(CompositionDiagnostics, OnlyTheFirstDiagnosticsAreWarnings) {
  std::vector<UsdDiagnostic> diagnostics;
  for (std::size_t i = 0; i < kWarnedDiagnostics + 2; ++i)
    diagnostics.push_back(UsdDiagnostic{"ArcCycle", "cycle " + std::to_string(i), std::nullopt});
  LogCapture log;
  emit_composition_diagnostics("/data/robot.usda", diagnostics);
  const std::string text = log.text();
  const std::string line = "USD composition diagnostic for `/data/robot.usda`: kind=ArcCycle, message=cycle ";
  EXPECT_NE(text.find("usd2vsd_rs|warning|" + line + std::to_string(kWarnedDiagnostics - 1) + "\n"), std::string::npos);
  EXPECT_NE(text.find("usd2vsd_rs|debug|" + line + std::to_string(kWarnedDiagnostics) + "\n"), std::string::npos);
  EXPECT_NE(text.find("usd2vsd_rs|debug|" + line + std::to_string(kWarnedDiagnostics + 1) + "\n"), std::string::npos);
}

TEST(CompositionDiagnostics, AnEmptyListLogsNothing) {
  LogCapture log;
  emit_composition_diagnostics("/data/robot.usda", {});
  EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace usd2vsd_rs
