// Renaming a world with a prefix or a suffix: names and every reference follow.

#include <gtest/gtest.h>

#include "read_support.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "world_builders.hpp"

namespace {

using namespace velkora_scene_descriptor;
using namespace builders;
using read_support::message_of;
using read_support::read;
using tools::name::NameModifyKind;

/// A world naming something of every kind, and referring to it.
World scene() {
  // Unnamed items stand beside named ones (a joint, the second body's link, a geom, a keyframe) so
  // that the tests can see an absent name stay absent. "knee" is used by a tendon, a joint
  // coupling and an actuator, which makes a reference missed by the rename visible in several
  // places.
  World world = read<World>(R"({
    "hierarchy": {
      "bodies": [
        {"free": {"name": "base", "friction_loss": 0, "armature": 0},
         "link": {"name": "hand",
                  "children": [{"joints": [{"name": "knee"}, {}, {"name": "elbow"}], "geoms": [{"name": "tip"}]}],
                  "geoms": [{"name": "finger_geom", "mesh": "finger_mesh", "hfield": "terrain",
                             "visual": {"material": "skin", "group": 0}}],
                  "sites": [{"name": "s", "material": "skin", "position": [0, 0, 0], "orientation": [0, 0, 0, 1],
                             "shape": "Box", "group": 0, "rgba": [1, 1, 1, 1], "size": [1, 1, 1]}]}},
        {"link": {}}
      ],
      "geoms": [{}]
    },
    "collision_ignores": {"link_pairs": [["upper", "lower"]]},
    "tendon_set": {"joint_tendons": [["cable", [["knee", 1]], null, [[1, 2], [1, 1, 1, 1, 1]], null,
                                      "Automatic", 0, [1, 0]]]},
    "equality_constraint_set": {"connects": [], "welds": [],
        "joints": [["couple", true, [[1, 2], [1, 1, 1, 1, 1]], "knee", "elbow", [0, 1, 0, 0, 0]]]},
    "keyframes": [{"name": "home"}, {}],
    "extension": {"plugins": {"p": {"name": "p", "instances": [{"name": "i", "config": {}}]}}}
  })");
  auto& hand = world.hierarchy.bodies[0].link;
  visuals::Light lamp = light("lamp");
  // The scene has no link called "arm". That its prefix is still expected later shows that
  // references are edited as text, without looking up their target.
  lamp.mode = visuals::TrackTargetBody{"arm"};
  hand.lights = {lamp};
  visuals::Camera eye = camera("eye");
  eye.track_target = "hand";
  hand.cameras = {eye};
  hand.gaussian_splats = {splat("splat", "cloud")};
  world.hierarchy.cameras = {camera(std::nullopt)};

  mesh::MeshData inner;
  // This name differs from the map key "finger_mesh", so the test can tell the renaming of the key
  // from that of the name inside the mesh data.
  inner.name = "inner";
  world.assets.meshes["finger_mesh"] = mesh_buffer(inner);
  // One layer has a texture and one has none, which covers the set and the unset case of a layer's
  // reference.
  visuals::Material skin = material("tex", {"detail", std::nullopt});
  skin.name = "skin";
  world.assets.materials["skin"] = skin;
  visuals::Texture tex = texture_file("t.png");
  tex.name = "tex";
  world.assets.textures["tex"] = tex;
  world.assets.skybox = "sky";
  world.assets.hfields["terrain"] = hfield_buffer("samples");
  world.assets.gaussian_clouds["cloud"] = cloud("c.ply");

  // The second actuator has a target but no name, so the two must be handled independently: its
  // target is renamed while its name stays unset.
  world.actuators = {make_actuator("motor", actuator::JointTarget{"knee"}), make_actuator(std::nullopt, actuator::TendonTarget{"cable"})};
  world.sensors.touch = {touch_sensor("feel", "s")};
  world.sensors.frame = {frame_sensor(std::nullopt, sensor::GeomObject{"tip"})};
  world.sensors.contact = {contact_sensor("c", sensor::LinkPair{"a", "b"})};
  return world;
}

TEST(WorldRename, PrefixReachesEveryNameAndReference) {
  World world = scene();
  // Establishes that the scene is valid beforehand, so a failure of the closing `validate()` can
  // be blamed on the rename.
  ASSERT_EQ(message_of(world.validate()), "<ok>");
  // With the last argument false, asset keys and the references to them are renamed too; they have
  // to change together or lookups by name would break.
  world.modify_name_with_kind(NameModifyKind::Prefix, "left_", false);
  // The world's own name is a plain string, so an empty one still takes the prefix. The item names
  // are optional, and an unset one does not turn into "left_".
  EXPECT_EQ(world.name, "left_");
  const auto& body = world.hierarchy.bodies[0];
  EXPECT_EQ(body.free->name, "left_base");
  EXPECT_EQ(body.link.name, "left_hand");
  // The walk goes on below an unnamed link: its joints and geoms are renamed although it has no
  // name of its own.
  EXPECT_FALSE(body.link.children[0].name);
  EXPECT_EQ(body.link.children[0].joints[0].name, "left_knee");
  EXPECT_FALSE(body.link.children[0].joints[1].name);
  EXPECT_EQ(body.link.children[0].joints[2].name, "left_elbow");
  EXPECT_EQ(body.link.children[0].geoms[0].name, "left_tip");
  const auto& geom = body.link.geoms[0];
  EXPECT_EQ(geom.name, "left_finger_geom");
  EXPECT_EQ(geom.mesh, "left_finger_mesh");
  EXPECT_EQ(geom.hfield, "left_terrain");
  EXPECT_EQ(geom.visual.material, "left_skin");
  EXPECT_EQ(body.link.sites[0].name, "left_s");
  EXPECT_EQ(body.link.sites[0].material, "left_skin");
  EXPECT_EQ(body.link.lights[0].name, "left_lamp");
  EXPECT_EQ(std::get<visuals::TrackTargetBody>(body.link.lights[0].mode).value, "left_arm");
  EXPECT_EQ(body.link.cameras[0].name, "left_eye");
  EXPECT_EQ(body.link.cameras[0].track_target, "left_hand");
  EXPECT_EQ(body.link.gaussian_splats[0].name, "left_splat");
  EXPECT_EQ(body.link.gaussian_splats[0].asset, "left_cloud");
  EXPECT_FALSE(world.hierarchy.bodies[1].free);
  EXPECT_FALSE(world.hierarchy.geoms[0].name);
  EXPECT_FALSE(world.hierarchy.cameras[0].name);

  // Asset keys, the names inside the records and the skybox follow the references.
  EXPECT_EQ(std::get<mesh::MeshBuffer>(world.assets.meshes.at("left_finger_mesh").source).data.name, "left_inner");
  // The lookup uses the new key, so it fails if the map was not re-keyed. The checks after it
  // cover the texture references inside the record.
  const auto& material = world.assets.materials.at("left_skin");
  EXPECT_EQ(material.texture_name, "left_tex");
  EXPECT_EQ(material.layers[0].texture_name, "left_detail");
  EXPECT_FALSE(material.layers[1].texture_name);
  EXPECT_TRUE(world.assets.textures.contains("left_tex"));
  EXPECT_EQ(world.assets.skybox, "left_sky");
  EXPECT_TRUE(world.assets.hfields.contains("left_terrain"));
  EXPECT_TRUE(world.assets.gaussian_clouds.contains("left_cloud"));

  EXPECT_EQ(world.actuators[0].name, "left_motor");
  EXPECT_EQ(world.actuators[0].target.target_name(), "left_knee");
  EXPECT_FALSE(world.actuators[1].name);
  EXPECT_EQ(world.actuators[1].target.target_name(), "left_cable");
  EXPECT_EQ(world.collision_ignores.link_pairs[0], (std::array<std::string, 2>{"left_upper", "left_lower"}));
  EXPECT_EQ(world.sensors.touch[0].name, "left_feel");
  EXPECT_EQ(world.sensors.touch[0].site, "left_s");
  // The renamed string sits inside a variant, so the rename has to reach into whichever
  // alternative is held, here a geom and below a pair of links.
  EXPECT_EQ(std::get<sensor::GeomObject>(world.sensors.frame[0].object_type).value, "left_tip");
  EXPECT_EQ(std::get<sensor::LinkPair>(world.sensors.contact[0].match_).b, "left_b");
  EXPECT_EQ(world.tendon_set.joint_tendons[0].name, "left_cable");
  EXPECT_EQ(world.tendon_set.joint_tendons[0].joints[0].joint_name, "left_knee");
  const auto& couple = world.equality_constraint_set.joints[0];
  EXPECT_EQ(couple.name, "left_couple");
  EXPECT_EQ(couple.joint_b, "left_elbow");
  EXPECT_EQ(world.keyframes[0].name, "left_home");
  EXPECT_FALSE(world.keyframes[1].name);
  // Plug-in data is not renamed.
  EXPECT_TRUE(world.extension.plugins.contains("p"));
  // Instance names within a plugin stay as they were too, so renaming does not keep the instances
  // of two copies distinct.
  EXPECT_EQ(world.extension.plugins.at("p").instances[0].name, "i");
  // Every reference still resolves.
  EXPECT_EQ(message_of(world.validate()), "<ok>");
}

// The line runs between scene items and assets: "finger_geom" takes the suffix, while its mesh,
// hfield and material references keep matching the untouched asset keys.
TEST(WorldRename, KeepAssetNamesLeavesAssetsAndTheirReferences) {
  World world = scene();
  world.modify_name_with_kind(NameModifyKind::Suffix, "_2", true);
  const auto& link = world.hierarchy.bodies[0].link;
  EXPECT_EQ(link.name, "hand_2");
  EXPECT_EQ(link.geoms[0].name, "finger_geom_2");
  EXPECT_EQ(link.geoms[0].mesh, "finger_mesh");
  EXPECT_EQ(link.geoms[0].hfield, "terrain");
  EXPECT_EQ(link.geoms[0].visual.material, "skin");
  EXPECT_EQ(link.sites[0].name, "s_2");
  EXPECT_EQ(link.sites[0].material, "skin");
  // A splat shows both sides in one record: its own name changes and the asset it points to does
  // not.
  EXPECT_EQ(link.gaussian_splats[0].name, "splat_2");
  EXPECT_EQ(link.gaussian_splats[0].asset, "cloud");
  EXPECT_TRUE(world.assets.meshes.contains("finger_mesh"));
  EXPECT_EQ(world.assets.materials.at("skin").texture_name, "tex");
  EXPECT_EQ(world.assets.skybox, "sky");
  // A site belongs to the scene, not to the assets, so the sensor's reference must follow it even
  // when asset names are kept.
  EXPECT_EQ(world.sensors.touch[0].site, "s_2");
}

TEST(WorldRename, AffixRules) {
  World world = scene();
  // An empty affix changes nothing, neither names nor references.
  world.modify_name_with_kind(NameModifyKind::Prefix, "", false);
  EXPECT_EQ(world.hierarchy.bodies[0].link.name, "hand");
  EXPECT_EQ(world.assets.materials.at("skin").layers[0].texture_name, "detail");
  EXPECT_EQ(world.name, "");
  world.modify_name_with_kind(NameModifyKind::Prefix, "a_", false);
  // Affixes stack, as a rename does not replace an earlier one: "hand" becomes "a_hand" and then
  // "a_hand_b". The empty world name becomes "a_" and then "a__b", with both underscores side by
  // side.
  world.modify_name_with_kind(NameModifyKind::Suffix, "_b", false);
  EXPECT_EQ(world.hierarchy.bodies[0].link.name, "a_hand_b");
  EXPECT_EQ(world.name, "a__b");
}

TEST(WorldRename, TwoSuffixedCopiesMergeWithoutClashes) {
  World first = scene();
  // Copied before either rename, so the copies get one suffix each; copying afterwards would give
  // names ending in "_0_1".
  World second = first;
  first.modify_name_with_kind(NameModifyKind::Suffix, "_0", true);
  // Keeping asset names lets the two copies share one set of assets. With false, the mesh would be
  // stored twice, as "finger_mesh_0" and "finger_mesh_1".
  second.modify_name_with_kind(NameModifyKind::Suffix, "_1", true);
  // Unsuffixed copies would clash on names such as "hand", which the merge reports as duplicates.
  // `second` is moved from here and not read again.
  EXPECT_EQ(message_of(first.merge(std::move(second))), "<ok>");
  EXPECT_EQ(first.hierarchy.bodies.size(), 4u);
  // The scene has two bodies, two actuators and one touch sensor, so the second copy's items start
  // at index 2 for bodies and actuators and at index 1 for touch sensors.
  EXPECT_EQ(first.actuators[2].name, "motor_1");
  EXPECT_EQ(first.sensors.touch[1].name, "feel_1");
  // Both copies bring the same mesh key, and the merge keeps one entry for it, to which the second
  // copy's geom still refers.
  EXPECT_EQ(first.assets.meshes.size(), 1u);
  EXPECT_EQ(first.hierarchy.bodies[2].link.geoms[0].mesh, "finger_mesh");
  EXPECT_EQ(message_of(first.validate()), "<ok>");
}

}  // namespace
