/*
 * Checks two extra compile steps: one that computes an axis-aligned box around the world, and one
 * that collects sites, which are points fixed to a link or to the world. compiled_with_bound runs
 * both in a single compilation and the results are read from the model's store. For sites, view_of
 * joins one collected site with the link tree and the physics scene, and the resulting view
 * answers with a transform, velocity indices or a Jacobian for a given state. The steps meet in
 * one place: a distant site also widens the box.
 */
#include <array>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "k2_fixtures.hpp"
#include "tarvensim_hl/compile/worldbound/compile_world_bound.hpp"
#include "tarvensim_hl/model/world_bound.hpp"
#include "tarvensim_hl/sites/compile_sites.hpp"
#include "tarvensim_hl/sites/site_model.hpp"

namespace {

using namespace k2_fixtures;
using tarvensim_hl::model::WorldBound;
using tarvensim_sites::model::SiteModel;
using tarvensim_sites::model::SiteView;
using velkora_scene_descriptor::multibody::site::Site;

/// Compiles with the world-bound and sites steps.
Model compiled_with_bound(const velkora_scene_descriptor::World& world) {
  tarvensim_hl::vsd2model::PluginSet steps;
  steps.add_plugin(tarvensim_hl::compile::worldbound::CompileWorldBound{});
  steps.add_plugin(tarvensim_sites::builder::CompileSites{});
  auto model = tarvensim_hl::vsd2model::compile_world(world, std::move(steps));
  // ASSERT macros can only be used in functions returning void, so the failure is recorded this
  // way and a default model keeps the return value valid.
  if (!model) ADD_FAILURE() << model.error().message();
  return model ? std::move(*model) : Model::default_model();
}

Site site_at(Eigen::Vector3f position, std::optional<std::string> name = std::nullopt) {
  Site s;
  s.position = position;
  s.name = std::move(name);
  return s;
}

TEST(WorldBound, Examples) {
  using Statistic = velkora_scene_descriptor::others::SceneStatistic;
  // Sizes are half lengths. The box reaches 2 along its own x, which the quarter turn puts on
  // world y, so the bound runs from −2 to 2 in y and up to 10 + 0.1 in x.
  Geometry rotated = geom(ShapeType::Box, {2, 0.1f, 0.1f}, 1000, {10, 0, 0});
  rotated.orientation = Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
  // The first link at (0, 0, −9) adds nothing; its child's origin at (0, 0, 7) does.
  const Link two_links = link("first", {0, 0, -9}, {}, {}, {link("second", {0, 0, 16}, {}, {})});
  struct Case {
    const char* name;
    velkora_scene_descriptor::World world;
    // The first member is the extent, used as a half size, and the second is the centre: {2, 2, 2}
    // with {1, 1, 1} gives 1 − 2 = −1 to 1 + 2 = 3. An extent alone is centred on the origin here,
    // and a centre alone in the empty world gets a half size of 0.5.
    Statistic statistic;
    Eigen::Vector3f min, max;
  };
  // Without a statistic the bound also takes in the world origin, and thin axes are widened. For
  // the box at x = 5 with half size 0.1, x runs from 0 to 5.1, while y and z grow from ±0.1 to
  // ±0.5. An infinite plane adds nothing, so it gives the same result as the empty world.
  const Case cases[] = {
      {"empty", world_of({}), {}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"infinite plane", world_of({}, {geom(ShapeType::InfinitePlane, {1, 1, 1})}), {}, {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f}},
      {"box at (5, 0, 0)", world_of({}, {geom(ShapeType::Box, {0.1f, 0.1f, 0.1f}, 1000, {5, 0, 0})}), {},
       {0, -0.5f, -0.5f}, {5.1f, 0.5f, 0.5f}},
      {"rotated box", world_of({}, {rotated}), {}, {0, -2, -0.5f}, {10.1f, 2, 0.5f}},
      {"link origins", world_of({body(two_links)}), {}, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 7}},
      {"centre and extent", world_of({}, {geom(ShapeType::Box, {0.1f, 0.1f, 0.1f}, 1000, {5, 0, 0})}),
       Statistic{std::array<float, 3>{2, 2, 2}, std::array<float, 3>{1, 1, 1}}, {-1, -1, -1}, {3, 3, 3}},
      {"centre only", world_of({}), Statistic{std::nullopt, std::array<float, 3>{1, 1, 1}}, {0.5f, 0.5f, 0.5f},
       {1.5f, 1.5f, 1.5f}},
      {"extent only", world_of({}), Statistic{std::array<float, 3>{3, 3, 3}, std::nullopt}, {-3, -3, -3}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    auto world = c.world;
    world.statistic = c.statistic;
    const Model model = compiled_with_bound(world);
    const WorldBound& bound = model.store().get<WorldBound>();
    EXPECT_LT(distance(bound.min, c.min), 1e-5f) << c.name << ": " << bound.min.transpose();
    EXPECT_LT(distance(bound.max, c.max), 1e-5f) << c.name << ": " << bound.max.transpose();
  }
}

TEST(WorldBound, NeedsTheLinkTree) {
  // The default model holds no ApparentModel, where the link tree is kept, so the computation
  // faults rather than returning a bound.
  EXPECT_EQ(fault_message([] { tarvensim_hl::compile::worldbound::compute_world_bound(Model::default_model(), {}); }),
            "Data not found: \"tarvensim_hl::model::apparent::ApparentModel\"");
}

/// World sites; fixed (merged into the world) ─ spinner (hinge z at the origin) ─
/// after_ball (ball) ─ after_hinge (hinge x); a mocap body.
Model site_scene() {
  Link after_hinge = link("after_hinge", {0, 0, 1}, {named(JointType::Revolute, {1, 0, 0}, "jh")}, {ball()});
  // Sites have to be set before the link is copied into its parent's child list; added afterwards,
  // they would be missing from the compiled world.
  after_hinge.sites = {site_at({0, 0, 1}, "tip")};
  Link after_ball = link("after_ball", {0, 0, 1}, {named(JointType::Ball, {0, 0, 1}, "jb")}, {ball()}, {after_hinge});
  Link spinner = link("spinner", {0, 0, 0}, {named(JointType::Revolute, {0, 0, 1}, "jz")}, {ball()});
  spinner.sites = {site_at({1, 0, 0}, "arm")};
  // spinner and after_ball are both direct children of fixed, so the hinge jz does not move tip:
  // only jb and jh lie above it.
  Link fixed = link("fixed", {0, 0, 0}, {}, {ball()}, {spinner, after_ball});
  fixed.sites = {site_at({0, 1, 0}, "on_fixed")};
  Link mocap = link("mocap", {3, 0, 0}, {}, {ball()});
  mocap.sites = {site_at({0, 0, 0}, "on_mocap")};
  auto world = world_of({body(fixed), body(mocap, false, true)});
  // The two world sites share a name but differ in position and rotation, which lets the tests
  // tell which of them a lookup returns.
  Site world_site = site_at({0, 0, 40}, "dup");
  world_site.orientation = Eigen::Quaternionf(Eigen::AngleAxisf(0.3f, Eigen::Vector3f::UnitY()));
  world.hierarchy.sites = {world_site, site_at({1, 2, 3}, "dup")};
  return compiled_with_bound(world);
}

// Throws if the name is unknown, since both lookups use at(). For a repeated name the view is that
// of the later site.
SiteView view_of(const Model& model, const char* name) {
  const SiteModel& sites = model.store().get<SiteModel>();
  return SiteView{sites.sites.at(sites.name_to_index.at(name)),
                  model.store().get<tarvensim_hl::model::apparent::ApparentModel>(),
                  model.store().get<tarvensim_core::model::scene::LowPhyScene>()};
}

TEST(Sites, CollectionOrderAndNames) {
  const Model model = site_scene();
  const SiteModel& sites = model.store().get<SiteModel>();
  // Two world sites plus one each on fixed, spinner, after_hinge and mocap.
  ASSERT_EQ(sites.sites.size(), 6u);
  EXPECT_FALSE(sites.sites[0].link.has_value());
  EXPECT_EQ(sites.name_to_index.at("dup"), 1u);  // The later one.
  EXPECT_EQ(sites.sites[2].descriptor.name, "on_fixed");
  // The link fixed is merged into the world, yet its site keeps a link index, unlike the world's
  // own sites, which have none.
  EXPECT_EQ(sites.sites[2].link, 0u);
  // The far world site widens the bound to its position.
  EXPECT_EQ(model.store().get<WorldBound>().max.z(), 40.0f);
}

TEST(Sites, WorldAndUnmovedSites) {
  const Model model = site_scene();
  const InstanceState state = state_with(model, {});
  const SiteView world = view_of(model, "dup");
  const auto transform = world.get_world_transform(state);
  EXPECT_EQ(transform.translation, Eigen::Vector3f(1, 2, 3));
  EXPECT_EQ(transform.rotation, Eigen::Matrix3f::Identity());
  // No joint lies above any of these sites, so there are no velocity indices and the Jacobian
  // reports zero columns.
  for (const char* name : {"dup", "on_fixed", "on_mocap"}) {
    EXPECT_TRUE(view_of(model, name).dof_vel_indices().empty()) << name;
    EXPECT_EQ(view_of(model, name).get_jacobian(state).second, 0u) << name;
  }
  EXPECT_EQ(view_of(model, "on_mocap").get_world_transform(state).translation, Eigen::Vector3f(3, 0, 0));
}

TEST(Sites, DofsFromTheSiteUp) {
  const Model model = site_scene();
  const auto jh = dof_of(model, "jh").second;
  const auto jb = dof_of(model, "jb").second;
  // Indices run from the joint nearest the site towards the root: the hinge first, then the three
  // of the ball joint.
  EXPECT_EQ(view_of(model, "tip").dof_vel_indices(), (std::vector<std::uint64_t>{jh, jb, jb + 1, jb + 2}));
}

TEST(Sites, HingeJacobianAndMovingTransform) {
  const Model model = site_scene();
  const InstanceState state = state_with(model, {});
  const auto [jac, n] = view_of(model, "arm").get_jacobian(state);
  ASSERT_EQ(n, 1u);
  // The angular part comes first, then the linear part at the site: (0, 0, 1) × (1, 0, 0) = (0, 1,
  // 0).
  EXPECT_LT(distance(jac.col(0), Eigen::Matrix<float, 6, 1>(0, 0, 1, 0, 1, 0)), 1e-6f);

  const InstanceState turned = state_with(model, {{"jz", std::numbers::pi_v<float> / 2}});
  EXPECT_LT(distance(view_of(model, "arm").get_world_transform(turned).translation, Eigen::Vector3f(0, 1, 0)), 1e-6f);
  // The tip's Jacobian against finite differences of its position over the hinge.
  const SiteView tip = view_of(model, "tip");
  const InstanceState at = state_with(model, {{"jh", 0.3f}});
  const auto [tip_jac, tip_n] = tip.get_jacobian(at);
  ASSERT_EQ(tip_n, 4u);
  // A central difference over 2h. The step can't be much smaller in single precision, because
  // rounding in the positions is divided by it; the tolerance below leaves room for that.
  const float h = 1e-3f;
  const Eigen::Vector3f fd = (tip.get_world_transform(state_with(model, {{"jh", 0.3f + h}})).translation -
                              tip.get_world_transform(state_with(model, {{"jh", 0.3f - h}})).translation) /
                             (2 * h);
  // Column 0 belongs to jh, the joint nearest the tip, and its last three rows are the linear
  // part. With the hinge at 0.3 both sides come to about (0, −cos 0.3, −sin 0.3) = (0, −0.955,
  // −0.296).
  EXPECT_LT(distance(tip_jac.col(0).tail<3>(), fd), 2e-3f);
}

}  // namespace
