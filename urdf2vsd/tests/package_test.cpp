#include "urdf2vsd/package.hpp"

#include <common_compiler_testing/memory_loader.hpp>
#include <gtest/gtest.h>
#include <tarven_log_testing/log_capture.hpp>

#include "urdf_fixture.hpp"

namespace urdf2vsd::package {
namespace {

namespace vsd = velkora_scene_descriptor;
using common_compiler_testing::MemoryLoader;

// The name is inserted as given, so blanks around it reach the manifest parser.
std::string manifest(const std::string& name) { return "<package><name>" + name + "</name></package>"; }

const std::string mesh_robot = test::robot(
    R"(<link name="a"><collision><geometry><mesh filename="package://pkg/meshes/a.stl"/></geometry></collision></link>)");

// The asset stays keyed by the URI as written in the robot, while its source holds the resolved
// path. A lookup by the resolved path would throw.
std::string mesh_path(const vsd::World& world) {
  return std::get<vsd::mesh::MeshPath>(world.assets.meshes.at("package://pkg/meshes/a.stl").source).path.string();
}

// Results are relative to the directory of the source file: for `ws/pkg/urdf/r.urdf` a manifest in
// `ws/pkg` gives `../meshes/a.stl`. When two manifests bear the name, the nearer wins, and blanks
// around a name are ignored. `/ws/x/../pkg` counts as `/ws/pkg`, one step below the manifest.
// Without a source path the package name itself becomes the first directory, and the absent mesh
// is not refused.
TEST(UrdfPackages, PackageUrisResolveAgainstTheNearestManifest) {
  const struct {
    std::map<std::string, std::string> files;
    std::optional<std::filesystem::path> source;
    std::string resolved;
  } cases[] = {
      {{}, std::nullopt, "pkg/meshes/a.stl"},
      {{{"ws/pkg/package.xml", manifest("pkg")}}, "ws/pkg/urdf/r.urdf", "../meshes/a.stl"},
      {{{"ws/pkg/urdf/package.xml", manifest("pkg")}}, "ws/pkg/urdf/r.urdf", "meshes/a.stl"},
      {{{"ws/pkg/urdf/package.xml", manifest(" pkg ")}, {"ws/pkg/package.xml", manifest("pkg")}},
       "ws/pkg/urdf/r.urdf",
       "meshes/a.stl"},
      {{{"package.xml", manifest("pkg")}}, "ws/r.urdf", "../meshes/a.stl"},
      {{{"/ws/package.xml", manifest("pkg")}}, "/ws/x/../pkg/r.urdf", "../meshes/a.stl"},
  };
  for (const auto& c : cases) {
    const MemoryLoader loader(c.files);
    const auto world = async_load::compile_from_buf_async(mesh_robot, c.source, loader);
    ASSERT_TRUE(world.has_value()) << world.error().message();
    EXPECT_EQ(mesh_path(*world), c.resolved);
    EXPECT_EQ(world->source_path, c.source);
  }
}

// A package no manifest names falls back to the path below the file's directory; with no
// file there the URI, the package and the places searched are named.
TEST(UrdfPackages, UnknownPackageWithoutItsFileIsRefused) {
  // `ws/other` lies below the source directory and is not one of its ancestors, so its manifest is
  // not among the places the message names.
  const MemoryLoader missing(std::map<std::string, std::string>{{"ws/other/package.xml", manifest("other")}});
  const auto refused = async_load::compile_from_buf_async(mesh_robot, "ws/r.urdf", missing);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "Invalid path `package://pkg/meshes/a.stl`: package `pkg` is named by no package.xml in `ws` or its "
            "ancestors, and `ws/pkg/meshes/a.stl` does not exist");
  // The same URI loads once the file exists at the fallback place, and the path is again relative
  // to `ws`.
  const MemoryLoader present(std::map<std::string, std::string>{{"ws/pkg/meshes/a.stl", "solid a\nendsolid a\n"}});
  const auto world = async_load::compile_from_buf_async(mesh_robot, "ws/r.urdf", present);
  ASSERT_TRUE(world.has_value()) << world.error().message();
  EXPECT_EQ(mesh_path(*world), "pkg/meshes/a.stl");
}

// The robot used here refers to no package at all, yet a broken manifest beside it still fails the
// load. In the first case an empty <name> is an error even though a usable one follows it.
TEST(UrdfPackages, BadManifestsFailTheLoad) {
  const struct {
    std::string manifest;
    std::string reason;
  } cases[] = {
      {"<package><name></name><name>pkg</name></package>", "package manifest has no non-empty direct <name> element"},
      {"<package><name>  </name></package>", "package manifest has no non-empty direct <name> element"},
      {"<package><description/></package>", "package manifest has no non-empty direct <name> element"},
      {"<manifest><name>pkg</name></manifest>", "failed to parse package manifest: root element must be <package>"},
      {"<!DOCTYPE package [<!ENTITY x \"y\">]><package><name>&x;</name></package>",
       "failed to parse package manifest: document type declarations are not allowed"},
      {"<package><name>\xff</name></package>", "failed to parse package manifest as UTF-8: invalid UTF-8 sequence"},
  };
  for (const auto& c : cases) {
    const MemoryLoader loader({{"ws/package.xml", c.manifest}});
    const auto world =
        async_load::compile_from_buf_async(test::robot(R"(<link name="a"><inertial><mass value="1"/></inertial></link>)"),
                                           "ws/r.urdf", loader);
    ASSERT_FALSE(world.has_value()) << c.manifest;
    EXPECT_EQ(world.error().message(), "Invalid path `ws/package.xml`: " + c.reason);
  }
}

TEST(UrdfPackages, PackageUriRules) {
  const PackageRoots roots = {{"pkg", "../.."}};
  const struct {
    const char* uri;
    std::optional<std::string> resolved;
    const char* reason;
  } cases[] = {
      {"package://pkg/a/../b.stl", "../../b.stl", ""},
      {"package://other/x/./y.stl", "other/x/./y.stl", ""},
      {"PACKAGE://pkg/m.stl", std::nullopt, ""},
      {"meshes/m.stl", std::nullopt, ""},
      {"package://pkg/../b.stl", std::nullopt, "package URI asset path escapes its package root"},
      {"package://pkg/./", std::nullopt, "invalid package URI: asset path must be non-empty"},
      {"package://pkg/", std::nullopt, "invalid package URI: asset path must be non-empty"},
      {"package://pkg\\m.stl", std::nullopt, "invalid package URI: backslash is not allowed in package URIs"},
      {"package://pkgm.stl", std::nullopt, "invalid package URI: expected package://<package>/<path>"},
      {"package:///m.stl", std::nullopt, "invalid package URI: package name must be non-empty"},
      {"package://../m.stl", std::nullopt, "invalid package URI: package name must not be `.` or `..`"},
      {"package://C:/m.stl", std::nullopt,
       "invalid package URI: package URI segments must not begin with an ASCII drive prefix"},
      {"package://pkg/a/c:x/m.stl", std::nullopt,
       "invalid package URI: package URI segments must not begin with an ASCII drive prefix"},
      {"package://pkg//abs.stl", std::nullopt, "invalid package URI: asset path must be relative"},
  };
  for (const auto& c : cases) {
    const auto out = resolve_package_uri(c.uri, roots);
    // An empty reason marks the cases that must succeed; whether a path is expected is then told
    // by `resolved`.
    if (*c.reason == '\0') {
      ASSERT_TRUE(out.has_value()) << c.uri;
      EXPECT_EQ(out->has_value(), c.resolved.has_value()) << c.uri;
      if (c.resolved) {
        EXPECT_EQ((*out)->string(), *c.resolved) << c.uri;
      }
    } else {
      ASSERT_FALSE(out.has_value()) << c.uri;
      // The error carries the URI as written, so a message built from it shows what stands in the
      // robot file.
      const auto& invalid = std::get<LoadError::InvalidPath>(out.error().value);
      EXPECT_EQ(invalid.path.string(), c.uri);
      EXPECT_EQ(invalid.reason, c.reason) << c.uri;
    }
  }
}

TEST(UrdfPackages, HelpersOnPaths) {
  // The first argument is the directory to climb from, the second the ancestor to reach: two steps
  // from `ws/pkg/urdf` to `ws`. If the second is not an ancestor of the first, as in the next
  // line, the result is empty.
  EXPECT_EQ(relative_ancestor_from("ws/pkg/urdf", "ws"), "../..");
  EXPECT_EQ(relative_ancestor_from("ws", "ws/pkg"), "");
  EXPECT_EQ(relative_ancestor_from("/a/b", "/"), "../..");
  const MemoryLoader loader;
  // The root directory has no parent in which a search could start, so this is an error and not an
  // empty set of roots.
  const auto no_parent = discover_package_roots("/", loader);
  ASSERT_FALSE(no_parent.has_value());
  EXPECT_EQ(std::get<LoadError::InvalidPath>(no_parent.error().value).reason, "source path has no containing directory");
}

TEST(UrdfFront, ParseErrorsAndWarningsOnlyAfterSuccess) {
  const MemoryLoader loader;
  const auto not_utf8 = async_load::compile_from_buf_async("\xff", "d/r.urdf", loader);
  EXPECT_EQ(not_utf8.error().message(), "Failed to parse URDF `d/r.urdf`: URDF buffer is not valid UTF-8 at line: 1");
  // With no source path the message has no file prefix, unlike the one above.
  const auto no_path = async_load::compile_from_buf_async("<robot/>", std::nullopt, loader);
  EXPECT_EQ(no_path.error().message(), "missing attribute `name` of <robot> at line: 1");

  // This robot compiles but has a transmission of an unsupported type, which gives one warning. It
  // is used twice: as it stands, and with a fault added.
  const std::string warned = test::robot(R"(<link name="a"><inertial><mass value="1"/></inertial></link><link name="b"/>
      <joint name="j" type="revolute"><parent link="a"/><child link="b"/></joint>
      <transmission name="t"><type>other</type><joint name="j"/><actuator name="m"/></transmission>)");
  {
    const tarven_log_testing::LogCapture log;
    ASSERT_TRUE(async_load::compile_from_buf_async(warned, std::nullopt, loader).has_value());
    EXPECT_EQ(log.text(),
              "urdf2vsd|warning|URDF transmission `t` has unsupported type `other` (joints: [j], actuators: [m], "
              "interfaces: []); no actuator was generated\n");
  }
  {
    const tarven_log_testing::LogCapture log;
    // Cuts the 8 characters of the closing `</robot>` so that another link can be added inside the
    // element. Its mesh URI contains a backslash, which makes the load fail.
    const std::string bad_uri = warned.substr(0, warned.size() - 8) +
                                R"(<link name="c"><visual><geometry><mesh filename="package://p\m"/></geometry></visual>
                                   </link></robot>)";
    EXPECT_FALSE(async_load::compile_from_buf_async(bad_uri, std::nullopt, loader).has_value());
    // The transmission is still in the text, but a failed load must log nothing: its warnings are
    // held back until the compile has succeeded.
    EXPECT_EQ(log.text(), "");
  }
}

}  // namespace
}  // namespace urdf2vsd::package
