// The prim-by-prim collection pass on the text fixture and on its binary twin, and its
// errors.

#include "usd2vsd_rs/convert/pending_schemas.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace usd2vsd_rs {
namespace pending_schemas_test {
namespace {

namespace fs = std::filesystem;
using velkora_usd_scene::UsdStage;

// The environment variable replaces the root of the test data. Without it the path is relative, so
// the working directory must contain testdata.
fs::path fixture(const std::string& name) {
  const char* root = std::getenv("TARVEN_TESTDATA");
  return fs::path(root ? root : "testdata") / "usd" / "scene" / name;
}

// Reduces any list of records with a path to the paths, in the same order, so that one comparison
// covers content, count and order.
template <class Record>
std::vector<std::string> paths_of(const std::vector<Record>& records) {
  std::vector<std::string> paths;
  for (const auto& record : records) paths.emplace_back(record.path);
  return paths;
}

// Members are initialised in the order they are declared, so source must stay above stage, which
// is opened from it.
class PendingSchemaCollection : public ::testing::TestWithParam<const char*> {
 protected:
  fs::path source = fixture(GetParam());
  UsdStage stage = UsdStage::open(source).value();
  diagnostic::ConverterDiagnostics diagnostics;
};

TEST_P(PendingSchemaCollection, ListsEachKindInTraversalOrderAndReportsWhatItDrops) {
  auto pending = collect_pending_schemas(stage, source, diagnostics);
  ASSERT_TRUE(pending) << pending.error().message();
  // The cube body is both a body and a geometry.
  EXPECT_EQ(paths_of(pending->bodies), (std::vector<std::string>{"/World/Base", "/World/Arm"}));
  EXPECT_EQ(paths_of(pending->joints), std::vector<std::string>{"/World/Hinge"});
  EXPECT_EQ(paths_of(pending->materials), std::vector<std::string>{"/World/Steel"});
  EXPECT_EQ(paths_of(pending->geometries), std::vector<std::string>{"/World/Base"});
  // The base is its own articulation root: the path found is that of the body itself.
  ASSERT_TRUE(pending->bodies[0].body.articulation);
  EXPECT_EQ(pending->bodies[0].body.articulation->path, "/World/Base");
  // The scenes belong to the stage-wide pass: their attributes are not reported here.
  EXPECT_EQ(diagnostics.unsupported.details,
            (std::map<std::string, std::uint64_t>{
                {"physxRigidBody:linearDamping in " + source.string() + "#/World/Base", 1}}));
}

// Both encodings run against the same expectations, so a difference between the text and binary
// readers fails one of the two.
INSTANTIATE_TEST_SUITE_P(BothForms, PendingSchemaCollection, ::testing::Values("collection.usda", "collection.usdc"),
                         [](const auto& info) {
                           // Test names may not contain a dot, so the file name cannot serve as
                           // one and the suffix is mapped to a word.
                           return std::string(std::string_view(info.param).ends_with(".usda") ? "text" : "crate");
                         });

// The stage has a good body, a joint with a bad axis and another body, in that order, to show
// where the pass stops.
TEST(PendingSchemas, TheFirstReaderErrorEndsThePassAndKeepsWhatWasReportedBefore) {
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("usd2vsd_rs_pending_schemas_error_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path file = folder / "stage.usda";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the stage is opened.
  std::ofstream(file) << "#usda 1.0\n"
                         "def Xform \"A\" (\n    prepend apiSchemas = [\"PhysicsRigidBodyAPI\"]\n)\n{\n"
                         "    bool physics:startsAsleep = 1\n}\n"
                         "def PhysicsRevoluteJoint \"J\"\n{\n    uniform token physics:axis = \"y\"\n}\n"
                         "def Xform \"B\" (\n    prepend apiSchemas = [\"PhysicsRigidBodyAPI\"]\n)\n{\n"
                         "    bool physics:startsAsleep = 1\n}\n";
  UsdStage stage = UsdStage::open(file).value();
  diagnostic::ConverterDiagnostics diagnostics;
  auto pending = collect_pending_schemas(stage, file, diagnostics);
  // Removed before the assertions, because a failing ASSERT leaves the test at once and would
  // leave the folder behind.
  fs::remove_all(folder);
  ASSERT_FALSE(pending);
  // The axis is matched by case: a lower-case "y" is refused.
  EXPECT_EQ(pending.error().message(), "invalid physics joint axis \"y\" on /J.physics:axis; expected X, Y, or Z");
  // The count is 1 because only body A was read. Had the pass gone on to B after the error, the
  // same attribute would be counted twice.
  EXPECT_EQ(diagnostics.unsupported.features, (std::map<std::string, std::uint64_t>{{"physics:startsAsleep", 1}}));
}

}  // namespace
}  // namespace pending_schemas_test
}  // namespace usd2vsd_rs
