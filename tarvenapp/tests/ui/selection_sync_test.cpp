// The selection panel's list following viewport picking, its asset names following each
// spawn, and what it tells of a picked mesh.

#include <gtest/gtest.h>

#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/mesh/mesh_instance.hpp"
#include "app_framework/pbr/material.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/picking/events.hpp"
#include "render_toolkit/scene_selection/scene_selection.hpp"
#include "render_toolkit/scene_selection/visual_entity_index.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "support/tree_robot.hpp"
#include "tarvenapp/ui/selection_info/assets_info_map.hpp"
#include "tarvenapp/ui/selection_info/renderable_info.hpp"
#include "tarvenapp/ui/selection_info/selection_info_plugin.hpp"
#include "tarvenapp/ui/selection_info/selection_state.hpp"

namespace tarvenapp::ui::selection_info {
namespace {

namespace af = app_framework;
using render_toolkit::scene_selection::Deselect;
using render_toolkit::scene_selection::Select;
using render_toolkit::scene_selection::VisualEntityIndex;

// Drives the selection plugin without a window by writing pick messages into the world and running
// an update, after which the selection list shows the result. Two entities carry a visual index
// and one carries none, which separates picks that count from picks that are ignored. The later
// tests cover the asset names, which arrive by a triggered event and not by a message, and the
// lines that describe a picked mesh by means of those names.
struct PickApp {
  PickApp() {
    app.add_plugins(SelectionInfoPlugin{});
    app.update();
  }
  template <class E>
  void pick(af::ecs::Entity target) {
    // This just queues the message; the list changes at the next update, so several picks can fall
    // into the same frame.
    app.world().resource<af::ecs::Messages<af::picking::Pointer<E>>>().write(af::picking::Pointer<E>{target, {}, {}, {}, {}});
  }
  std::vector<SelectionEntry>& entries() { return app.world().resource<SelectionState>().entries; }

  // Must stay declared before the entities, because members are initialised in order and their
  // initialisers spawn into this app's world. The constructor body, which adds the plugin, runs
  // after them.
  af::app::App app;
  af::ecs::Entity mesh5 = app.world().spawn(VisualEntityIndex{{}, 5});
  af::ecs::Entity mesh6 = app.world().spawn(VisualEntityIndex{{}, 6});
  af::ecs::Entity plain = app.world().spawn();
};

TEST(PickSelection, DeselectingMeshFiveRemovesItsMeshAndGeomEntriesNotLinkFive) {
  PickApp app;
  app.entries() = {SelectionEntry::geom(5), SelectionEntry::link(5), SelectionEntry::mesh(5, app.mesh5),
                   SelectionEntry::geom(6)};
  // Index 5 removes the mesh and geometry entries numbered 5. Link 5 has the same number but is
  // counted separately, so it stays, as does geometry 6.
  app.pick<Deselect>(app.mesh5);
  // This entity has no visual index, so the deselect finds nothing to remove.
  app.pick<Deselect>(app.plain);
  app.app.update();
  EXPECT_EQ(app.entries(), (std::vector{SelectionEntry::link(5), SelectionEntry::geom(6)}));
}

TEST(PickSelection, EachPickReplacesTheListAfterTheFramesDeselects) {
  PickApp app;
  app.pick<Select>(app.mesh5);
  app.app.update();
  EXPECT_EQ(app.entries(), std::vector{SelectionEntry::mesh(5, app.mesh5)});
  app.pick<Select>(app.mesh6);
  // Written after the select of the same mesh on purpose: handled in writing order, the two would
  // leave the list empty.
  app.pick<Deselect>(app.mesh6);
  app.pick<Select>(app.plain);
  app.app.update();
  EXPECT_EQ(app.entries(), std::vector{SelectionEntry::mesh(6, app.mesh6)})
      << "the deselect runs first, a target without an index is ignored";
}

TEST(SelectionInfoPlugin, KeepsAListAlreadyThereAndTakesEachSpawnsAssetNames) {
  af::app::App app;
  // Inserted before the plugin, which must then keep this list and not replace it with an empty
  // one.
  app.insert_resource(SelectionState{{SelectionEntry::link(1)}});
  app.add_plugins(SelectionInfoPlugin{});
  EXPECT_EQ(app.world().resource<SelectionState>().entries, std::vector{SelectionEntry::link(1)});
  // The same id is a key in both maps, which shows that material and mesh names are kept apart:
  // "steel" in one, "7" in the other.
  const af::asset::UntypedAssetId id{typeid(int), {}, {}};
  af::ecs::trigger(app.world(), AssetsHandleKeyEvent{{{id, "steel"}}, {{id, "7"}}});
  const AssetsInfoMap& names = app.world().resource<AssetsInfoMap>();
  EXPECT_EQ(names.materials, (std::map<af::asset::UntypedAssetId, std::string>{{id, "steel"}}));
  EXPECT_EQ(names.meshes, (std::map<af::asset::UntypedAssetId, std::string>{{id, "7"}}));
  // An event without names empties the map, so names from an earlier spawn cannot linger after the
  // next one.
  af::ecs::trigger(app.world(), AssetsHandleKeyEvent{});
  EXPECT_TRUE(app.world().resource<AssetsInfoMap>().materials.empty()) << "replaced whole";
}

TEST(RenderableInfo, NamesTheMaterialAndMeshOrShowsTheLiteralFallbacks) {
  tarvenapp_testing::SpawnApp spawned;
  spawned.spawn(tarvenapp_test::tree_robot_model());
  const auto meshes = af::ecs::query<std::tuple<af::ecs::Entity, af::mesh::Mesh3d,
                                                af::pbr::MeshMaterial3d<af::pbr::StandardMaterial>>>(spawned.world())
                          .items();
  ASSERT_FALSE(meshes.empty());
  const auto& [entity, mesh, material] = meshes.front();
  AssetsInfoMap names;
  // The name maps are keyed by untyped ids, so the typed handle ids are converted before they can
  // serve as keys.
  names.materials[af::asset::UntypedAssetId::of(material.handle.id())] = "steel";
  names.meshes[af::asset::UntypedAssetId::of(mesh.handle.id())] = "7";
  const std::string entity_line = "Entity: " + af::ecs::to_string(entity);
  EXPECT_EQ(renderable_info_lines(spawned.world(), entity, names),
            (std::vector<std::string>{entity_line, "Material: \"steel\"", "Mesh: \"7\""}));
  // The entity still has its mesh and material here; it is the missing names that give the braces.
  EXPECT_EQ(renderable_info_lines(spawned.world(), entity, AssetsInfoMap{}),
            (std::vector<std::string>{entity_line, "Material: {}", "Mesh: {}"}));
  const af::ecs::Entity bare = spawned.world().spawn();
  // Here the names are filled but the entity has neither component, and the same fallback appears.
  EXPECT_EQ(renderable_info_lines(spawned.world(), bare, names),
            (std::vector<std::string>{"Entity: " + af::ecs::to_string(bare), "Material: {}", "Mesh: {}"}));
}

}  // namespace
}  // namespace tarvenapp::ui::selection_info
