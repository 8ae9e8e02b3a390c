// The "Selection" panel under the headless GUI: the sections it draws for each kind of
// entry, with and without a model, and what it leaves out.

#include "tarvenapp/ui/selection_info/selection_inspector.hpp"

#include <gtest/gtest.h>

#include "support/sim_models.hpp"
#include "support/tree_robot.hpp"
#include "support/view_gui.hpp"
#include "tarvenapp/ui/selection_info/selection_info_plugin.hpp"
#include "tarvenapp/ui/selection_info/selection_state.hpp"

namespace tarvenapp::ui::selection_info {
namespace {

namespace af = app_framework;

// Builds an app holding the selection plugin, a list of entries and a simulation, then draws one
// frame, so a test can construct a panel and at once search the text it drew. Expected texts are
// looked up as substrings, except for the empty list, whose whole output is compared. The tests
// vary the kind of entry, the presence of a model and indices that the model does not have.
struct SelectionPanel : tarvenapp_test::ViewGui<SelectionInspector> {
  explicit SelectionPanel(std::vector<SelectionEntry> entries, bool with_model = true)
      : ViewGui([&](af::app::App& app) {
          app.add_plugins(SelectionInfoPlugin{});
          app.insert_resource(SelectionState{std::move(entries)});
          // The simulation is inserted in both cases; without a model it is a default one, so the
          // panel meets a simulation that has no model, not a missing resource.
          app.insert_resource(with_model ? tarvenapp_test::sim_of(tarvenapp_test::tree_robot_model())
                                         : tarvensim::TarvenSim{});
        }) {
    frame();
  }
};

TEST(SelectionPanel, AnEmptyListShowsOnlyTheHeading) {
  const SelectionPanel panel({});
  EXPECT_EQ(*panel.shown, "Selected (0)\n");
}

TEST(SelectionPanel, ALinkEntryShowsItsRowsUnderLink) {
  const SelectionPanel panel({SelectionEntry::link(0)});
  for (const char* part : {"Selected (1)", "type: Link", "Link", "Index", "Name", "robot/base", "Parent", "None",
                           "Mass", "CoM", "Inertia"})
    EXPECT_TRUE(panel.shows(part)) << part << " in\n" << *panel.shown;
  EXPECT_FALSE(panel.shows("Geometry"));
}

TEST(SelectionPanel, AGeometryEntryShowsItsRowsAndColliders) {
  const SelectionPanel box({SelectionEntry::geom(1)});
  for (const char* part : {"type: Geom", "Geometry", "base_box", "Box", "CollisionMask", "Colliders", "Shape",
                           "Cuboid { half_extents: [0.1, 0.1, 0.1] }"})
    EXPECT_TRUE(box.shows(part)) << part << " in\n" << *box.shown;
  // Geometry 1 has a cuboid collider, so the placeholder must be absent here; geometry 2 below has
  // none and must show it.
  EXPECT_FALSE(box.shows("Empty"));
  const SelectionPanel marker({SelectionEntry::geom(2)});
  EXPECT_TRUE(marker.shows("Empty")) << "a geometry that made no collider";
}

TEST(SelectionPanel, APickedMeshShowsRenderableInfoItsGeometryAndItsLink) {
  const SelectionPanel panel({SelectionEntry::mesh(3, {})});
  for (const char* part : {"type: Mesh", "Renderable Info", "Geometry", "arm/upper_geom", "Colliders", "Link",
                           "arm/upper"})
    EXPECT_TRUE(panel.shows(part)) << part << " in\n" << *panel.shown;
  // The entity line belongs to the body of the renderable section, so its absence shows that a
  // closed header draws no body.
  EXPECT_FALSE(panel.shows("Entity: ")) << "the renderable section starts closed";
}

TEST(SelectionPanel, WithoutAModelOnlyTheEntriesAndRenderableHeaderRemain) {
  const SelectionPanel panel({SelectionEntry::link(0), SelectionEntry::mesh(3, {})}, false);
  for (const char* part : {"Selected (2)", "type: Link", "type: Mesh", "Renderable Info"})
    EXPECT_TRUE(panel.shows(part)) << part;
  // The rows and geometry sections need the model and disappear, while the count, the type lines
  // and the renderable header come from the entries themselves.
  for (const char* part : {"Index", "Geometry", "Colliders"}) EXPECT_FALSE(panel.shows(part)) << part;
}

TEST(SelectionPanel, EntriesFromAnEarlierModelAreNotDrawn) {
  // Link 9 and mesh 40 do not exist in this model, geometry 4 does. It stands last, so skipping
  // the stale entries must not end the drawing of the list.
  const SelectionPanel panel({SelectionEntry::link(9), SelectionEntry::mesh(40, {}), SelectionEntry::geom(4)});
  EXPECT_FALSE(panel.shows("type: Link"));
  EXPECT_FALSE(panel.shows("type: Mesh"));
  EXPECT_TRUE(panel.shows("type: Geom"));
}

}  // namespace
}  // namespace tarvenapp::ui::selection_info
