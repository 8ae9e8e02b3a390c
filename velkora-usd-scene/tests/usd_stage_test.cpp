#include "velkora_usd_scene/usd_stage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scene_fixture.hpp"

namespace velkora_usd_scene {
namespace {

using testing::fixture;
using testing::TempFolder;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

UsdStage open_fixture(const std::string& name) {
  auto stage = UsdStage::open(fixture(name));
  if (!stage) throw std::runtime_error(stage.error().message());
  return std::move(*stage);
}

std::vector<std::string> prim_paths(const UsdStage& stage) {
  std::vector<std::string> paths;
  for (const usd::Prim* prim : stage.prims()) paths.emplace_back(prim->path);
  return paths;
}

TEST(UsdStage, RecordsPrimsDepthFirstSkippingInactiveOverOnlyAndClassSubtreesAndEnteringInstances) {
  UsdStage stage = open_fixture("stage.usda");
  EXPECT_THAT(prim_paths(stage),
              ElementsAre("/Robot", "/Robot/Arm", "/Robot/Arm/Hand", "/Robot/Arm/Detached", "/Robot/Arm/Broken",
                          "/Robot/Body", "/Robot/Untyped", "/Robot/Copy", "/Robot/Copy/Part", "/Assets"));
  EXPECT_TRUE(stage.diagnostics().empty());
}

TEST(UsdStage, KeepsTheCanonicalPathOfTheOpenedFile) {
  UsdStage stage = open_fixture("stage.usda");
  EXPECT_EQ(stage.path(), fs::canonical(fixture("stage.usda")).string());
  EXPECT_TRUE(fs::path(stage.path()).is_absolute());
}

TEST(UsdStage, OpensThroughASymbolicLinkAndKeepsTheLinksTarget) {
  TempFolder folder;
  fs::path link = folder.path() / "linked.usda";
  fs::create_symlink(fs::absolute(fixture("stage.usda")), link);
  auto stage = UsdStage::open(link);
  ASSERT_TRUE(stage) << stage.error().message();
  EXPECT_EQ(stage->path(), fs::canonical(fixture("stage.usda")).string());
  EXPECT_EQ(stage->prims().size(), 10u);
}

TEST(UsdStage, OpenFailsOnAMissingFileAndOnARootLayerThatDoesNotParse) {
  TempFolder folder;
  auto missing = UsdStage::open(folder.path() / "absent.usda");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), (folder.path() / "absent.usda").string() + ": No such file or directory");

  fs::path broken = folder.write("broken.usda", "#usda 1.0\ndef Xform \"A\" {\n");
  auto parsed = UsdStage::open(broken);
  ASSERT_FALSE(parsed);
  EXPECT_TRUE(parsed.error().message().starts_with(fs::canonical(broken).string() + ":3:1: "))
      << parsed.error().message();
}

TEST(UsdStage, OpenRefusesAPathThatIsNotUtf8) {
  TempFolder folder;
  fs::path file = folder.write(std::string("bad\xff.usda"), "#usda 1.0\n");
  auto stage = UsdStage::open(file);
  ASSERT_FALSE(stage);
  EXPECT_EQ(stage.error().message(), "USD path is not valid UTF-8: " + fs::canonical(file).string());
}

TEST(UsdStage, ListsCompositionErrorsAsDiagnosticsInTheOrderMet) {
  TempFolder folder;
  fs::path file = folder.write("root.usda", R"(#usda 1.0
def "A" (
    references = @missing_a.usda@
)
{
}
def "B" (
    references = @missing_b.usda@
)
{
}
)");
  auto stage = UsdStage::open(file);
  ASSERT_TRUE(stage) << stage.error().message();
  auto diagnostics = stage->diagnostics();
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].kind, "UnresolvedLayer");
  EXPECT_EQ(diagnostics[1].kind, "UnresolvedLayer");
  EXPECT_NE(diagnostics[0].message.find("missing_a.usda"), std::string::npos) << diagnostics[0].message;
  ASSERT_TRUE(diagnostics[1].detail);
  EXPECT_NE(diagnostics[1].detail->find("missing_b.usda"), std::string::npos) << *diagnostics[1].detail;
}

TEST(UsdStage, AnswersTheStageMetadata) {
  UsdStage stage = open_fixture("stage.usda");
  EXPECT_EQ(stage.default_prim_path(), "/Robot");
  EXPECT_EQ(stage.up_axis(), "Z");
  auto meters = stage.meters_per_unit();
  ASSERT_TRUE(meters) << meters.error().message();
  EXPECT_EQ(*meters, 0.01);
}

struct MetadataCase {
  std::string metadata;
  std::optional<std::string> default_prim;
  std::string up_axis;
  std::optional<double> meters_per_unit;
  std::string meters_error;
};

TEST(UsdStage, MetadataAnswersFollowTheAuthoredValues) {
  const MetadataCase cases[] = {
      {"", std::nullopt, "Y", std::nullopt, ""},
      {"defaultPrim = \"/Robot\"\nupAxis = \"X\"\nmetersPerUnit = 1", "/Robot", "X", 1.0, ""},
      {"defaultPrim = \"\"\nmetersPerUnit = 0.01", std::nullopt, "Y", 0.01, ""},
      {"upAxis = \"sideways\"", std::nullopt, "sideways", std::nullopt, ""},
      {"metersPerUnit = \"1\"", std::nullopt, "Y", std::nullopt,
       "expected numeric metersPerUnit stage metadata, got string \"1\""},
  };
  TempFolder folder;
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(c.metadata);
    fs::path file = folder.write("stage.usda", "#usda 1.0\n(\n" + c.metadata + "\n)\n");
    auto stage = UsdStage::open(file);
    ASSERT_TRUE(stage) << stage.error().message();
    EXPECT_EQ(stage->default_prim_path(), c.default_prim);
    EXPECT_EQ(stage->up_axis(), c.up_axis);
    auto meters = stage->meters_per_unit();
    if (c.meters_error.empty()) {
      ASSERT_TRUE(meters) << meters.error().message();
      EXPECT_EQ(*meters, c.meters_per_unit);
    } else {
      ASSERT_FALSE(meters);
      EXPECT_EQ(meters.error().message(), c.meters_error);
    }
  }
}

TEST(UsdStage, TypeNamesOfPrims) {
  UsdStage stage = open_fixture("stage.usda");
  EXPECT_EQ(stage.type_name("/Robot/Body").value(), "Mesh");
  EXPECT_EQ(stage.type_name("/Robot/Body.points").value(), "Mesh");
  EXPECT_EQ(stage.type_name("/Robot/Untyped").value(), std::nullopt);
  EXPECT_EQ(stage.type_name("/Robot/Absent").error().message(), "no prim at /Robot/Absent");
  EXPECT_EQ(stage.type_name("Robot//Body").error().message(), "invalid USD path: Robot//Body");
}

// The readers name prims by the path strings of prims(); the same prim is found from a copy
// of that text, and the prefix of a prim's path string finds its ancestor, not the prim.
TEST(UsdStage, NestedPrimsAreFoundByTheirOwnPathsByCopiesAndByPrefixes) {
  constexpr std::size_t kLevels = 300;
  TempFolder folder;
  std::string text = "#usda 1.0\n";
  for (std::size_t i = 0; i < kLevels; ++i) text += "def Xform \"P" + std::to_string(i) + "\" {\n";
  text += std::string(kLevels, '}') + "\n";
  auto stage = UsdStage::open(folder.write("deep.usda", text));
  ASSERT_TRUE(stage) << stage.error().message();
  ASSERT_EQ(stage->prims().size(), kLevels);
  std::string path;
  const usd::Prim* parent = nullptr;
  for (std::size_t i = 0; i < kLevels; ++i) {
    const usd::Prim* prim = stage->prims()[i];
    path += "/P" + std::to_string(i);
    ASSERT_EQ(prim->path, path);
    EXPECT_EQ(stage->find_prim(prim->path).value(), prim);
    EXPECT_EQ(stage->find_prim(std::string(prim->path)).value(), prim);
    EXPECT_EQ(stage->find_prim(std::string(prim->path) + ".xformOpOrder").value(), prim);
    if (parent) {
      EXPECT_EQ(stage->find_prim(std::string_view(prim->path).substr(0, parent->path.size())).value(), parent);
    }
    parent = prim;
  }
  EXPECT_EQ(stage->find_prim(path + ".1st").error().message(), "invalid USD path: " + path + ".1st");
  EXPECT_EQ(stage->find_prim(path + "/Absent").error().message(), "no prim at " + path + "/Absent");
  EXPECT_EQ(stage->root_prim_paths(), std::vector<std::string>{"/P0"});
}

TEST(UsdStage, PrimAtKeepsThePrimPartOfAValidPath) {
  UsdStage stage = open_fixture("stage.usda");
  EXPECT_EQ(stage.prim_at("/World/Body.physics:mass").value(), PrimRef("/World/Body"));
  EXPECT_EQ(stage.prim_at("/").value().path, "/");
  EXPECT_EQ(stage.prim_at("not a path").error().message(), "invalid USD path: not a path");
  EXPECT_EQ(PrimRef("/World/Body.physics:mass").path, "/World/Body");
}

TEST(UsdStage, AssetAttributesAreAnchoredAtTheStagesFile) {
  UsdStage stage = open_fixture("stage.usda");
  std::string folder = fs::path(stage.path()).parent_path().string();
  auto read = [&](const std::string& name) { return stage.asset_path_attribute(stage.attribute("/Assets", name).value()); };

  auto texture = read("texture");
  ASSERT_TRUE(texture) << texture.error().message();
  EXPECT_EQ(*texture, (UsdAssetPath{"./textures/wood.png", folder + "/textures/wood.png", folder + "/textures/wood.png"}));
  auto searched = read("searched");
  ASSERT_TRUE(searched) << searched.error().message();
  EXPECT_EQ(*searched, (UsdAssetPath{"textures/wood.png", folder + "/textures/wood.png", folder + "/textures/wood.png"}));
  auto nowhere = read("nowhere");
  ASSERT_TRUE(nowhere) << nowhere.error().message();
  EXPECT_EQ(*nowhere, (UsdAssetPath{"missing/wood.png", "missing/wood.png", std::nullopt}));

  EXPECT_EQ(read("blocked").value(), std::nullopt);
  EXPECT_EQ(read("unset").value(), std::nullopt);
  EXPECT_EQ(read("absent").value(), std::nullopt);
  EXPECT_EQ(read("notAsset").error().message(),
            "expected asset attribute /Assets.notAsset, got string \"textures/wood.png\"");
}

}  // namespace
}  // namespace velkora_usd_scene
