#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tarven_testing/small_stack.hpp"
#include "fixture_path.hpp"
#include "support/largest_allocation.hpp"
#include "usd/stage.hpp"

namespace usd {
namespace {

using ::testing::ElementsAre;
using testing::fixture;

std::vector<std::string> kinds(const Stage& stage) {
  std::vector<std::string> out;
  for (const CompositionError& error : stage.errors()) out.emplace_back(kind_name(error.kind));
  return out;
}

TEST(CompositionErrors, EachKindInDiscoveryOrderWhileTheStageOpens) {
  auto stage = Stage::open(fixture("arcs/root.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  EXPECT_THAT(kinds(*stage), ElementsAre("UnresolvedSublayer", "MalformedSublayer", "ArcCycle", "MissingDefaultPrim",
                                         "UnresolvedPrimPath", "MalformedLayer"));
  EXPECT_THAT(stage->errors()[1].message, ::testing::HasSubstr("broken.usda:3:1: expected '}', found end of file"));
  EXPECT_NE(stage->prim("/Loop/Child"), nullptr);
}

TEST(CompositionErrors, CycleAcrossLayersAndPathsThatNameNoPrim) {
  auto stage = Stage::open(fixture("arcs/cycle_a.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  EXPECT_THAT(kinds(*stage), ElementsAre("ArcCycle", "InvalidPrimPath", "InvalidDefaultPrim"));
  // The arc that closes the cycle is dropped; the rest composes.
  EXPECT_EQ(*stage->prim("/Root")->property("attr")->default_value, (Value{"double", 1.0}));
}

TEST(CompositionArcs, AssetPathsAreAnchoredAtTheLayerThatWroteThem) {
  auto stage = Stage::open(fixture("arcs/root.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  // parts/layer.usda names piece.usda, which lies beside it in parts/.
  ASSERT_NE(stage->prim("/FromPart"), nullptr);
  EXPECT_EQ(stage->prim("/FromPart")->type_name, "Sphere");
}

TEST(CompositionArcs, SpecializesAreWeakerThanReferences) {
  auto stage = Stage::open(fixture("arcs/root.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  const Prim* special = stage->prim("/Special");
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(*special->property("value")->default_value, (Value{"double", 2.0}));
  EXPECT_EQ(*special->property("only_base")->default_value, (Value{"double", 4.0}));
}

TEST(CompositionArcs, ListOpsComposeOverEveryLayerOfTheStack) {
  auto stage = Stage::open(fixture("arcs/root.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  // The root layer's delete is stronger than the sublayer's prepend.
  EXPECT_THAT(stage->prim("/Internal")->api_schemas, ElementsAre("A"));
  EXPECT_THAT(stage->prim("/Internal")->property("value")->default_value, ::testing::Optional(Value{"double", 2.0}));
}

TEST(CompositionArcs, LayersAreOpenedThroughSymbolicLinks) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("usd-link-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path link = folder / "scene.usda";
  fs::create_symlink(fixture("composition/scene.usda"), link);
  auto stage = Stage::open(link);
  fs::remove_all(folder);
  ASSERT_TRUE(stage) << stage.error().message();
  EXPECT_EQ(stage->path(), fs::canonical(fixture("composition/scene.usda")).string());
  ASSERT_NE(stage->prim("/World/Robot1/Joint"), nullptr);
}

// Deep namespaces and long chains of arcs compose on a thread with a small stack: no pass
// over them recurses.
TEST(CompositionArcs, FiveThousandNestedPrimsComposeAndTraverseDepthFirst) {
  namespace fs = std::filesystem;
  constexpr std::size_t kLevels = 5000;
  fs::path file = fs::temp_directory_path() / ("usd-deep-" + std::to_string(::getpid()) + ".usda");
  {
    std::ofstream out(file);
    out << "#usda 1.0\n";
    for (std::size_t i = 0; i < kLevels; ++i) out << "def Xform \"P\" {\n";
    for (std::size_t i = 0; i < kLevels; ++i) out << "}\n";
  }
  std::optional<Stage> stage;
  std::vector<const Prim*> prims;
  tarven_testing::run_on_small_stack([&] {
    stage = Stage::open(file).value();
    prims = stage->traverse(is_default_traversed);
  });
  fs::remove(file);
  ASSERT_EQ(prims.size(), kLevels);
  std::string path;
  for (const Prim* prim : prims) {
    path += "/P";
    ASSERT_EQ(prim->path, path);
  }
  EXPECT_TRUE(prims.back()->children.empty());
}

// Prim paths share their parents' text where they can: a chain whose paths outgrow a block
// of text, with a leaf beside some levels (each copies its parent's path), keeps every path
// whole and findable after the stage has moved.
TEST(CompositionArcs, ChainWithLeavesBesideItKeepsEachPath) {
  namespace fs = std::filesystem;
  constexpr std::size_t kLevels = 3000;
  constexpr std::size_t kLeafEvery = 500;
  const std::string name = "Level_with_a_long_name_";
  fs::path file = fs::temp_directory_path() / ("usd-comb-" + std::to_string(::getpid()) + ".usda");
  {
    std::ofstream out(file);
    out << "#usda 1.0\n";
    for (std::size_t i = 0; i < kLevels; ++i) out << "def \"" << name << i << "\" {\n";
    for (std::size_t i = kLevels; i-- > 0;) out << (i % kLeafEvery == 0 ? "def \"Leaf\" {}\n}\n" : "}\n");
  }
  std::optional<Stage> stage = Stage::open(file).value();
  fs::remove(file);
  Stage moved = std::move(*stage);
  std::vector<const Prim*> prims = moved.traverse(is_default_traversed);
  ASSERT_EQ(prims.size(), kLevels + kLevels / kLeafEvery);
  // Depth first: the chain, then each level's leaf from the deepest up. The paths are too
  // long to print, so a mismatch is said by its place.
  std::string path;
  for (std::size_t i = 0; i < prims.size(); ++i) {
    const Prim* prim = prims[i];
    std::string expected = i < kLevels ? (path += "/" + name + std::to_string(i))
                                       : std::string(prim->parent->path) + "/Leaf";
    ASSERT_TRUE(prim->path == expected) << "prim " << i;
    ASSERT_TRUE(moved.prim(expected) == prim) << "prim " << i;
  }
  EXPECT_TRUE(prims.back()->parent == prims.front());
  EXPECT_TRUE(prims[kLevels]->parent == prims[kLevels - kLeafEvery]);
}

TEST(CompositionArcs, LongChainsOfSublayersAndInheritsCompose) {
  namespace fs = std::filesystem;
  constexpr std::size_t kLength = 2000;
  const fs::path folder = fs::temp_directory_path() / ("usd-chains-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; };
  // The root sublayers layer1, which sublayers layer2, ...; the last one defines /X,
  // which references /C0 of classes.usda, where each class inherits the next.
  write("root.usda", "#usda 1.0\n( subLayers = [@layer1.usda@] )\n");
  for (std::size_t i = 1; i < kLength; ++i)
    write("layer" + std::to_string(i) + ".usda",
          "#usda 1.0\n( subLayers = [@layer" + std::to_string(i + 1) + ".usda@] )\n");
  write("layer" + std::to_string(kLength) + ".usda", "#usda 1.0\ndef \"X\" ( references = @classes.usda@</C0> ) {}\n");
  std::string classes = "#usda 1.0\n";
  for (std::size_t i = 0; i < kLength; ++i)
    classes += "class \"C" + std::to_string(i) + "\" ( inherits = </C" + std::to_string(i + 1) + "> ) {}\n";
  write("classes.usda", classes + "class \"C" + std::to_string(kLength) + "\" { double depth = 7 }\n");
  std::optional<Stage> stage;
  tarven_testing::run_on_small_stack([&] { stage = Stage::open(folder / "root.usda").value(); });
  fs::remove_all(folder);
  EXPECT_TRUE(stage->errors().empty());
  const Prim* x = stage->prim("/X");
  ASSERT_NE(x, nullptr);
  const Property* depth = x->property("depth");
  ASSERT_NE(depth, nullptr);
  ASSERT_TRUE(depth->default_value);
  const double* value = depth->default_value->get<double>();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 7.0);
}

// Many sublayers that each add a child to one prim, and one that overrides a value of
// another: every child in the weakest-first order of the layers, the strongest value, and
// where it is written.
TEST(CompositionArcs, ManySublayersAddChildrenToOnePrim) {
  namespace fs = std::filesystem;
  constexpr std::size_t kLayers = 200;
  const fs::path folder = fs::temp_directory_path() / ("usd-many-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::string root = "#usda 1.0\n( subLayers = [";
  for (std::size_t i = 0; i < kLayers; ++i) {
    const std::string name = "x" + std::to_string(i);
    root += (i > 0 ? ", @" : "@") + name + ".usda@";
    // x3 also overrides a value of x9, whose layer is weaker.
    std::ofstream(folder / (name + ".usda")) << "#usda 1.0\nover \"World\" {\n  def Xform \"" << name
                                               << "\" {\n    double v = " << i << "\n  }\n"
                                               << (i == 3 ? "  over \"x9\" {\n    double v = -2\n  }\n" : "")
                                               << "}\n";
  }
  std::ofstream(folder / "root.usda") << root
                                      << "] )\ndef Xform \"World\" {\n  over \"x7\" {\n    double v = -1\n  }\n}\n";
  auto stage = Stage::open(folder / "root.usda");
  const std::string root_file = fs::canonical(folder / "root.usda").string();
  fs::remove_all(folder);
  ASSERT_TRUE(stage) << stage.error().message();
  EXPECT_TRUE(stage->errors().empty());
  const Prim* world = stage->prim("/World");
  ASSERT_NE(world, nullptr);
  std::vector<std::string> expected;
  for (std::size_t i = kLayers; i-- > 0;) expected.push_back("x" + std::to_string(i));
  EXPECT_EQ(world->children, expected);
  const Property* overridden = stage->prim("/World/x7")->property("v");
  EXPECT_EQ(*overridden->default_value, (Value{"double", -1.0}));
  EXPECT_EQ(*overridden->default_file, root_file);
  EXPECT_EQ(overridden->default_line, 5u);
  EXPECT_EQ(*stage->prim("/World/x9")->property("v")->default_value, (Value{"double", -2.0}));
  EXPECT_EQ(*stage->prim("/World/x150")->property("v")->default_value, (Value{"double", 150.0}));
}

// The work of composing n sublayers that each add a child to one prim, counted by the bytes
// it allocates: four times the layers, about four times the bytes (a square would be 16).
TEST(CompositionArcs, SublayersOverOnePrimComposeInLinearWork) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("usd-linear-" + std::to_string(::getpid()));
  auto bytes_of = [&](std::size_t layers) {
    fs::create_directories(folder);
    std::string root = "#usda 1.0\n( subLayers = [";
    for (std::size_t i = 0; i < layers; ++i) {
      root += (i > 0 ? ", @x" : "@x") + std::to_string(i) + ".usda@";
      std::ofstream(folder / ("x" + std::to_string(i) + ".usda"))
          << "#usda 1.0\nover \"World\" { def Xform \"x" << i << "\" {} }\n";
    }
    std::ofstream(folder / "root.usda") << root << "] )\ndef Xform \"World\" {}\n";
    testing::start_allocation_probe();
    auto stage = Stage::open(folder / "root.usda");
    testing::stop_allocation_probe();
    fs::remove_all(folder);
    EXPECT_TRUE(stage && stage->prim("/World")->children.size() == layers);
    return testing::probed_allocation_bytes();
  };
  const double small = static_cast<double>(bytes_of(500)), large = static_cast<double>(bytes_of(2000));
  std::printf("500 sublayers: %.0f bytes allocated, 2000: %.0f (ratio %.2f)\n", small, large, large / small);
  EXPECT_LT(large / small, 6.0);
}

TEST(CompositionArcs, AFolderIsNotALayer) {
  auto stage = Stage::open(fixture("arcs/parts"));
  ASSERT_FALSE(stage);
  EXPECT_THAT(stage.error().message(), ::testing::HasSubstr("is not a regular file"));
}

TEST(CompositionErrors, PropertyOfAnotherKindInAWeakerLayerIsIgnored) {
  auto stage = Stage::open(fixture("arcs/inconsistent.usda"));
  ASSERT_TRUE(stage) << stage.error().message();
  EXPECT_THAT(kinds(*stage), ElementsAre("InconsistentPropertyType"));
  const Property* mass = stage->prim("/Body")->property("mass");
  ASSERT_NE(mass, nullptr);
  EXPECT_EQ(mass->type, SpecType::Attribute);
  EXPECT_TRUE(mass->targets.empty());
  EXPECT_EQ(*mass->default_value, (Value{"double", 2.0}));
  EXPECT_NE(stage->prim("/Body")->property("extra"), nullptr);
}

}  // namespace
}  // namespace usd
