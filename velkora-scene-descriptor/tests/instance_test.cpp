// Placing one world inside another: placements, instances and attachment.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "read_support.hpp"
#include "velkora_scene_descriptor/instance.hpp"
#include "world_builders.hpp"

namespace instance_test {

namespace {

using namespace velkora_scene_descriptor;
using namespace builders;
using instance::attach_vsd;
using instance::VsdInstance;
using multibody::hierarchy::Placement;
using read_support::message_of;
using read_support::read;

/// 90° about z, then (1, 0, 0).
Placement quarter_turn() {
  // A point p maps to R·p + t, so under this placement (x, y, z) becomes (1 - y, x, z). The
  // expected positions below follow from that: (2, 0, 0) goes to (1, 2, 0).
  return {Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ())),
          Eigen::Vector3f(1, 0, 0)};
}

TEST(ApplyTransform, MovesTopLevelElementsOnly) {
  // Every top-level kind gets one element, and the base link gets a child with its own offset and,
  // further down, its own light. Poses inside a link are relative to it, so moving the base
  // already carries them along; changing them too would apply the placement twice.
  auto h = read<multibody::hierarchy::Hierarchy>(R"({
    "bodies": [{"link": {"local_translation": [0, 1, 0], "children": [{"local_translation": [5, 0, 0]}]}}],
    "geoms": [{"position": [0, 0, 2]}],
    "sites": [{"position": [1, 0, 0], "orientation": [0, 0, 0, 1], "shape": "Box", "group": 0,
               "rgba": [1, 1, 1, 1], "size": [1, 1, 1]}]})");
  h.lights = {light(std::nullopt, Eigen::Vector3f(0, 1, 0), Eigen::Vector3f(1, 0, 0))};
  h.cameras = {camera(std::nullopt, Eigen::Vector3f(1, 1, 0))};
  h.gaussian_splats = {splat(std::nullopt, "a", Eigen::Vector3f(2, 0, 0))};
  h.bodies[0].link.children[0].lights = {light(std::nullopt, Eigen::Vector3f(0, 1, 0), Eigen::Vector3f(1, 0, 0))};
  const Placement placement = quarter_turn();
  h.apply_transform(placement);
  // The float quarter turn is not exact, since the cosine of a rounded π/2 is not quite zero, so
  // moved values are compared within a tolerance.
  const float eps = 1e-6f;
  auto near = [eps](const Eigen::Vector3f& a, const Eigen::Vector3f& b) { return (a - b).norm() <= eps; };
  EXPECT_TRUE(near(h.sites[0].position, Eigen::Vector3f(1, 1, 0)));
  EXPECT_TRUE(h.sites[0].orientation.coeffs().isApprox(placement.rotation.coeffs(), eps));
  // A direction is rotated but not translated: (1, 0, 0) turns into (0, 1, 0). Adding the offset
  // would give (1, 1, 0). The light's position takes both steps, from (0, 1, 0) to (-1, 0, 0) and
  // then to the origin.
  EXPECT_TRUE(near(h.lights[0].direction, Eigen::Vector3f(0, 1, 0)));
  EXPECT_TRUE(near(h.lights[0].position, Eigen::Vector3f(0, 0, 0)));
  EXPECT_TRUE(near(h.cameras[0].position, Eigen::Vector3f(0, 1, 0)));
  EXPECT_TRUE(near(h.gaussian_splats[0].position, Eigen::Vector3f(1, 2, 0)));
  EXPECT_TRUE(near(h.geoms[0].position, Eigen::Vector3f(1, 0, 2)));
  const auto& base = h.bodies[0].link;
  EXPECT_TRUE(near(base.local_translation, Eigen::Vector3f(0, 0, 0)));
  EXPECT_TRUE(base.local_rotation.coeffs().isApprox(placement.rotation.coeffs(), eps));
  // Exact comparison is deliberate from here on: nested values must be left untouched, not merely
  // come out close after arithmetic.
  EXPECT_EQ(base.children[0].local_translation, Eigen::Vector3f(5, 0, 0));
  EXPECT_EQ(base.children[0].local_rotation.coeffs(), Eigen::Vector4f(0, 0, 0, 1));
  EXPECT_EQ(base.children[0].lights[0].direction, Eigen::Vector3f(1, 0, 0));
}

TEST(ApplyTransform, ComposesOnTheLeft) {
  // R·q: a base link already turned 90° about x, then turned 90° about z.
  auto h = read<multibody::hierarchy::Hierarchy>(R"({"bodies": [{"link": {"local_rotation": [0.70710677, 0, 0, 0.70710677]}}]})");
  const Placement placement = quarter_turn();
  // Copied first because apply_transform changes the hierarchy in place.
  const Eigen::Quaternionf before = h.bodies[0].link.local_rotation;
  h.apply_transform(placement);
  // Turns about x and z do not commute, so the order shows. In x, y, z, w order R·q is about (0.5,
  // 0.5, 0.5, 0.5), while q·R would be (0.5, -0.5, 0.5, 0.5).
  EXPECT_TRUE(h.bodies[0].link.local_rotation.coeffs().isApprox((placement.rotation * before).coeffs(), 1e-6f));
}

// Source world for the instance tests. It holds names of several kinds, a joint that an actuator
// refers to by name, and a nested link that can be picked out by link_name.
World robot() {
  World world = read<World>(R"({"name": "robot", "hierarchy": {"bodies": [{"free": ["root", 0, 0],
      "link": {"name": "base", "children": [{"name": "arm", "joints": [{"name": "j"}]}]}}]}})");
  world.actuators = {make_actuator("motor", actuator::JointTarget{"j"})};
  world.assets.meshes["m"] = mesh_file("m.obj");
  return world;
}

TEST(Instance, PrefixAndSuffixThenNothingMore) {
  VsdInstance inst(robot());
  inst.prefix = "r1";
  inst.suffix = "x";
  ASSERT_EQ(message_of(inst.apply_options()), "<ok>");
  // Options are used up by a successful call. This is what makes the second apply_options below
  // harmless; with the options still set, the link would end up as "r1r1basexx".
  EXPECT_FALSE(inst.prefix || inst.suffix);
  EXPECT_EQ(inst.world().hierarchy.bodies[0].link.name, "r1basex");
  // The actuator refers to its joint by name, so its target has to be renamed in the same way as
  // the joint or it would point at nothing.
  EXPECT_EQ(inst.world().actuators[0].target.target_name(), "r1jx");
  EXPECT_TRUE(inst.world().assets.meshes.contains("r1mx"));
  ASSERT_EQ(message_of(inst.apply_options()), "<ok>");
  EXPECT_EQ(inst.world().hierarchy.bodies[0].link.name, "r1basex");
}

TEST(Instance, BorrowedWorldIsCopiedBeforeChanges) {
  const World source = robot();
  // Borrowing keeps the address of the source, as the pointer comparison below shows, so the
  // source must outlive the instance for as long as it is borrowed.
  VsdInstance inst = VsdInstance::borrowed(source);
  EXPECT_FALSE(inst.owns_world());
  EXPECT_EQ(&inst.world(), &source);
  inst.link_name = "arm";
  inst.transform = quarter_turn();
  ASSERT_EQ(message_of(inst.apply_options()), "<ok>");
  // Applying options needs a world that can be changed, so the instance switches from the borrowed
  // one to its own copy. The source keeps "base" as its root link.
  EXPECT_TRUE(inst.owns_world());
  EXPECT_FALSE(inst.link_name || inst.transform);
  EXPECT_EQ(inst.world().hierarchy.bodies[0].link.name, "arm");
  // The selected link becomes the base link and the transform then lands on it. The arm states no
  // translation of its own, so it ends at the placement's offset. Transforming before selecting
  // would have moved only "base", as apply_transform does not reach child links.
  EXPECT_TRUE(inst.world().hierarchy.bodies[0].link.local_translation.isApprox(Eigen::Vector3f(1, 0, 0)));
  EXPECT_EQ(source.hierarchy.bodies[0].link.name, "base");
  // into_world takes the world out of an expiring instance, so this is the last use of inst.
  EXPECT_EQ(std::move(inst).into_world().hierarchy.bodies[0].link.name, "arm");

  VsdInstance unchanged = VsdInstance::borrowed(source);
  unchanged.link_name = "leg";
  // The link lookup fails before any copy is made: the instance still refers to the source itself
  // afterwards. The message names the world by its own name, "robot".
  EXPECT_EQ(message_of(unchanged.apply_options()), "Link 'leg' not found in the world robot");
  EXPECT_EQ(&unchanged.world(), &source);
}

TEST(Instance, DefaultOwnsTheDefaultWorld) {
  VsdInstance inst;
  EXPECT_TRUE(inst.owns_world());
  EXPECT_FALSE(inst.link_name || inst.prefix || inst.suffix || inst.transform);
  EXPECT_TRUE(inst.world().hierarchy.bodies.empty());
}

// Target scene for the attach tests: one body whose link "table" already holds a geom, so that
// appending can be told apart from replacing.
const char* SCENE = R"({"name": "scene", "hierarchy": {"bodies": [{"link": {"name": "table", "geoms": [{"name": "top"}]}}]}})";

TEST(Attach, UnderALink) {
  World world = read<World>(SCENE);
  // Two bodies check that the order is kept, and the loose geom and site sit at the top level,
  // outside any body. The actuator added below refers to "palm" by name.
  World gripper = read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "palm"}}, {"link": {"name": "finger"}}],
      "geoms": [{"name": "pad"}], "sites": [{"name": "tip", "position": [0, 0, 0], "orientation": [0, 0, 0, 1],
      "shape": "Box", "group": 0, "rgba": [1, 1, 1, 1], "size": [1, 1, 1]}]}})");
  gripper.actuators = {make_actuator("grip", actuator::LinkTarget{"palm"})};
  gripper.hierarchy.cameras = {camera("view")};
  gripper.hierarchy.lights = {light("lamp")};
  gripper.hierarchy.gaussian_splats = {splat("glow", "cloud")};
  gripper.assets.gaussian_clouds["cloud"] = cloud("glow.ply");
  ASSERT_EQ(message_of(attach_vsd(world, "table", std::move(gripper))), "<ok>");
  // No body is added: the base links of the attached bodies become children of the table, and
  // loose top-level elements move into the table's own lists.
  ASSERT_EQ(world.hierarchy.bodies.size(), 1u);
  const auto& table = world.hierarchy.bodies[0].link;
  ASSERT_EQ(table.children.size(), 2u);
  EXPECT_EQ(table.children[0].name, "palm");
  EXPECT_EQ(table.children[1].name, "finger");
  ASSERT_EQ(table.geoms.size(), 2u);
  // Appended after the existing "top", which keeps index 0.
  EXPECT_EQ(table.geoms[1].name, "pad");
  EXPECT_EQ(table.sites[0].name, "tip");
  EXPECT_EQ(table.cameras[0].name, "view");
  EXPECT_EQ(table.lights[0].name, "lamp");
  EXPECT_EQ(table.gaussian_splats[0].name, "glow");
  EXPECT_TRUE(world.hierarchy.cameras.empty() && world.hierarchy.lights.empty() && world.hierarchy.sites.empty());
  // The merged world must hold together as a whole. The actuator's target "palm" is now a child
  // link and the splat's "cloud" has to be found among the merged assets.
  EXPECT_EQ(message_of(world.validate()), "<ok>");
  EXPECT_TRUE(world.hierarchy.geoms.empty());
  EXPECT_EQ(world.actuators[0].name, "grip");
  EXPECT_EQ(world.name, "scene");
}

TEST(Attach, RefusalsLeaveTheWorldUnchanged) {
  struct Case {
    const char* other;
    const char* link;
    const char* message;
  };
  // The middle case has a plain body first, a mocap body second and a free one third. Bodies are
  // numbered from zero, so #1 is the mocap one, and the first offender is reported. In the last
  // case one body is both, and being free is reported ahead of being mocap.
  const Case cases[] = {
      {"{}", "chair", "Link 'chair' not found in the world scene"},
      {R"({"hierarchy": {"bodies": [{"link": {}}, {"mocap": true, "link": {}}, {"free": [null, 0, 0], "link": {"name": "b"}}]}})",
       "table", "Unnamed body #1 is mocap and cannot be attached to a link"},
      {R"({"hierarchy": {"bodies": [{"mocap": true, "free": [null, 0, 0], "link": {"name": "b"}}]}})", "table",
       "Body 'b' is free and cannot be attached to a link"},
  };
  for (const auto& c : cases) {
    World world = read<World>(SCENE);
    EXPECT_EQ(message_of(attach_vsd(world, c.link, read<World>(c.other))), c.message);
    // In the middle case body 0 could have been attached, yet the table has no children. The
    // bodies are therefore checked before the first one is moved.
    EXPECT_TRUE(world.hierarchy.bodies[0].link.children.empty());
    EXPECT_EQ(world.hierarchy.bodies.size(), 1u);
  }
}

TEST(Attach, AtTheTopLevelEndsWithTheMergeCheck) {
  World world = read<World>(SCENE);
  const World same_name = read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "table"}}]}})");
  EXPECT_EQ(message_of(attach_vsd(world, std::nullopt, same_name)),
            "Duplicate link name found: `table`, previous occurrence in 'root'");
  // Unlike the refusals above, this error comes from the check that runs after merging, so the
  // second body is already in the world. A caller must not keep using the world after such an
  // error as if nothing had happened.
  EXPECT_EQ(world.hierarchy.bodies.size(), 2u);
  World other = read<World>(R"({"hierarchy": {"bodies": [{"link": {"name": "chair"}}]}})");
  // The assignment resets the world and yields it as the argument, so the attachment starts from a
  // fresh scene.
  EXPECT_EQ(message_of(attach_vsd(world = read<World>(SCENE), std::nullopt, other)), "<ok>");
  EXPECT_EQ(world.hierarchy.bodies[1].link.name, "chair");
}

/// Assets naming files relative to their world's file, and two held in memory.
World with_assets() {
  World world;
  auto& assets = world.assets;
  // "abs" must survive unchanged, "up" climbs out of its directory and contains a "." step that
  // normalising has to remove, and "mem" has no path to rewrite.
  assets.meshes = {{"a", mesh_file("meshes/a.obj")}, {"abs", mesh_file("/opt/b.obj")},
                   {"up", mesh_file("../shared/./c.obj")}, {"mem", mesh_buffer({})}};
  assets.textures = {{"t", texture_file("tex/t.png")}};
  assets.hfields = {{"h", hfield_file("h.png")}, {"hb", hfield_buffer("hb")}};
  assets.gaussian_clouds = {{"g", cloud("g.ply")}};
  return world;
}

std::filesystem::path mesh_path(const World& world, const std::string& name) {
  // Throws if the name is absent or if the mesh is a buffer, so it suits file meshes only.
  return std::get<mesh::MeshPath>(world.assets.meshes.at(name).source).path;
}

TEST(Attach, AssetPathsFollowTheAttachedWorld) {
  struct Case {
    std::optional<std::filesystem::path> world_file;
    std::optional<std::filesystem::path> other_file;
    const char* directory;  // what relative paths are now prefixed with
  };
  // Paths are rewritten relative to the directory of the receiving world's file: from "dir" to
  // "dir/sub" is "sub". With no receiving file, the attached file's directory is used as it
  // stands, giving "dir/sub".
  const Case cases[] = {
      {"dir/scene", "dir/sub/model", "sub"},
      {"/data/scene.json", "/data/models/arm/arm.json", "models/arm"},
      {std::nullopt, "dir/sub/model", "dir/sub"},
  };
  for (const auto& c : cases) {
    World world;
    world.source_path = c.world_file;
    World other = with_assets();
    other.source_path = c.other_file;
    ASSERT_EQ(message_of(attach_vsd(world, std::nullopt, std::move(other))), "<ok>");
    const std::filesystem::path dir = c.directory;
    EXPECT_EQ(mesh_path(world, "a"), dir / "meshes/a.obj");
    EXPECT_EQ(mesh_path(world, "abs"), "/opt/b.obj");
    EXPECT_EQ(std::get<visuals::TextureFile>(world.assets.textures.at("t").source).value, dir / "tex/t.png");
    EXPECT_EQ(std::get<hfield::HFieldPath>(world.assets.hfields.at("h").source_type).path, dir / "h.png");
    EXPECT_EQ(world.assets.gaussian_clouds.at("g").source.path, dir / "g.ply");
  }
  World world;
  world.source_path = "dir/scene";
  World other = with_assets();
  other.source_path = "dir/sub/model";
  ASSERT_TRUE(attach_vsd(world, std::nullopt, std::move(other)));
  // "sub" joined with "../shared/./c.obj" is "sub/../shared/./c.obj", which normalises to
  // "shared/c.obj".
  EXPECT_EQ(mesh_path(world, "up"), "shared/c.obj");
  EXPECT_TRUE(std::holds_alternative<mesh::MeshBuffer>(world.assets.meshes.at("mem").source));
  EXPECT_TRUE(std::holds_alternative<hfield::HFieldBuffer>(world.assets.hfields.at("hb").source_type));
}

TEST(Attach, DirectoryThatCannotBeRebased) {
  // A file name alone lies in the empty directory, which has no absolute form to rebase.
  World world;
  world.source_path = "/data/scene.json";
  World other = with_assets();
  other.source_path = "model.json";
  // The path between the two colons of the message is empty, being the directory part of
  // "model.json".
  EXPECT_EQ(message_of(attach_vsd(world, std::nullopt, std::move(other))),
            "Failed to absolute: : cannot make an empty path absolute");
  // The failure comes before the assets are merged, so none has been added.
  EXPECT_TRUE(world.assets.meshes.empty());
}

TEST(Attach, WithoutASourcePathNothingIsRewritten) {
  World world;
  world.source_path = "/data/scene.json";
  // The attached world has no file, so there is no directory to resolve its paths against, even
  // though the receiving world has one.
  ASSERT_TRUE(attach_vsd(world, std::nullopt, with_assets()));
  EXPECT_EQ(mesh_path(world, "a"), "meshes/a.obj");
}

TEST(Attach, SourcePathWithoutADirectory) {
  // Neither path has a parent here, although std::filesystem returns "/" as the parent of "/". An
  // empty parent_path is therefore not a sufficient test.
  for (const char* file : {"/", ""}) {
    World world = read<World>(SCENE);
    World other = with_assets();
    other.source_path = file;
    EXPECT_EQ(message_of(attach_vsd(world, std::nullopt, std::move(other))), std::string("Path has no parent: ") + file);
    EXPECT_TRUE(world.assets.meshes.empty());
    // The same refusal from the other side: the attached file has a proper directory, so the error
    // can only come from the receiving world's path.
    World with_world_file = read<World>(SCENE);
    with_world_file.source_path = file;
    World attached = with_assets();
    attached.source_path = "dir/model.json";
    EXPECT_EQ(message_of(attach_vsd(with_world_file, std::nullopt, std::move(attached))),
              std::string("Path has no parent: ") + file);
  }
}

}  // namespace

}  // namespace instance_test
