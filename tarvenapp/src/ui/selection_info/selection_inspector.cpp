/*
 * Draws the selection panel from the entries in SelectionState. For an entry it prints the kind
 * and then the sections that fit: link rows, geometry rows with colliders, or for a mesh its
 * renderable info, geometry and owning link. Model data is reached through a SceneTreeViewer made
 * anew in each draw; without a simulator or model the pointer passed down is null and those
 * sections are left out. The section functions open their own header and table, while the row text
 * comes from the geometry and link helpers.
 */
#include "tarvenapp/ui/selection_info/selection_inspector.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app_framework/ecs/named_resource.hpp"
#include "tarvenapp/ui/panel_font.hpp"
#include "tarvenapp/ui/selection_info/assets_info_map.hpp"
#include "tarvenapp/ui/selection_info/geom_rows.hpp"
#include "tarvenapp/ui/selection_info/link_rows.hpp"
#include "tarvenapp/ui/selection_info/renderable_info.hpp"
#include "tarvenapp/ui/selection_info/selection_state.hpp"
#include "tarvensim/tarvensim.hpp"
#include "tarvensim_core/model/collider/shape.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"
#include "velkora_editor/add_panel/add_panel_registry.hpp"

namespace tarvenapp::ui::selection_info {

namespace {

namespace ecs = app_framework::ecs;
using tarvensim_hl::model::SceneTreeViewer;

void text(const std::string& line) { ImGui::TextUnformatted(line.c_str()); }

/// Whether the current model has the entry's link or geometry.
bool in_model(const SelectionEntry& entry, const SceneTreeViewer& viewer) {
  const auto& apparent = viewer.apparent();
  // Mesh entries hold a geometry index too, so everything but a link is measured against the
  // geometries. With 3 geometries, index 2 passes and 3 does not.
  return entry.index < (entry.kind == SelectionEntry::Kind::Link ? apparent.links.size() : apparent.geoms.size());
}

void draw_geometry_sections(const SceneTreeViewer& viewer, std::uint64_t geometry) {
  const tarvensim_hl::model::collider::GeometryView view = viewer.geom(geometry);
  draw_geom(view);
  draw_colliders(view);
}

void draw_renderable_info(const ecs::World& world, ecs::Entity entity, const AssetsInfoMap& names) {
  // This header starts closed, unlike the others, and the lines are not built until it is opened.
  if (!ImGui::CollapsingHeader("Renderable Info")) return;
  for (const std::string& line : renderable_info_lines(world, entity, names)) text(line);
}

void draw_entry(const ecs::World& world, const AssetsInfoMap& names, const SelectionEntry& entry,
                const SceneTreeViewer* viewer) {
  text(fmt::format("type: {}", kind_text(entry.kind)));
  ImGui::Separator();
  switch (entry.kind) {
    case SelectionEntry::Kind::Link:
      if (viewer) draw_link(viewer->link(entry.index));
      break;
    case SelectionEntry::Kind::Geom:
      if (viewer) draw_geometry_sections(*viewer, entry.index);
      break;
    case SelectionEntry::Kind::Mesh:
      draw_renderable_info(world, entry.entity, names);
      // The renderable info above needs just the world, so it is shown even without a model; what
      // follows needs the viewer.
      if (!viewer) break;
      draw_geometry_sections(*viewer, entry.index);
      // A geometry may have no owner, in which case no link section appears.
      if (const auto owner = viewer->geom(entry.index).geom.owner) draw_link(viewer->link(*owner));
      break;
  }
}

}  // namespace

void draw_link(const tarvensim_hl::model::link::LinkView& link) {
  if (!ImGui::CollapsingHeader("Link", ImGuiTreeNodeFlags_DefaultOpen)) return;
  // EndTable is due only after BeginTable returned true, so the early return skips both the rows
  // and the closing call.
  if (!ImGui::BeginTable(fmt::format("{}", link.index).c_str(), 2, ImGuiTableFlags_RowBg)) return;
  draw_link_rows(link);
  ImGui::EndTable();
}

void draw_geom(const tarvensim_hl::model::collider::GeometryView& geom) {
  if (!ImGui::CollapsingHeader("Geometry", ImGuiTreeNodeFlags_DefaultOpen)) return;
  // The prefix keeps this id apart from the link table's: a mesh entry can draw geometry 3 and
  // link 3 in one id scope, as "geom_3" and "3".
  if (!ImGui::BeginTable(fmt::format("geom_{}", geom.index).c_str(), 2, ImGuiTableFlags_RowBg)) return;
  draw_geom_rows(geom);
  ImGui::EndTable();
}

void draw_colliders(const tarvensim_hl::model::collider::GeometryView& geom) {
  if (!ImGui::CollapsingHeader("Colliders", ImGuiTreeNodeFlags_DefaultOpen)) return;
  const std::vector<ColliderEntry> colliders = collect_geom_colliders(geom);
  if (colliders.empty()) ImGui::TextUnformatted("Empty");
  for (const ColliderEntry& collider : colliders) {
    // A table that is not drawn, for instance because it is clipped, skips its own rows and lets
    // the later colliders go on.
    if (!ImGui::BeginTable(fmt::format("collider_{}", collider.index).c_str(), 2, ImGuiTableFlags_RowBg)) continue;
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    text("Index");
    ImGui::TableNextColumn();
    text(fmt::format("{}", collider.index));
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    text("Shape");
    ImGui::TableNextColumn();
    text(tarvensim_core::model::collider::debug(collider.collider.shape));
    ImGui::EndTable();
  }
}

void SelectionInspector::on_register(app_framework::app::App& app) const {
  velkora_editor::add_panel::register_add_panel<SelectionInspector>(app, default_title, false);
}

void SelectionInspector::draw(velkora_editor::view::ViewDrawContext& ctx) const {
  ecs::World& world = ctx.world;
  // The entries are copied out, so the loop below does not depend on the resource staying
  // unchanged, while the names are used by reference.
  const std::vector<SelectionEntry> entries = ecs::named_resource<SelectionState>(world).entries;
  const AssetsInfoMap& names = ecs::named_resource<AssetsInfoMap>(world);
  const ScopedPanelFont body(world, PanelText::Body);
  {
    // The inner block ends the heading font before the entries are drawn.
    const ScopedPanelFont heading(world, PanelText::Heading);
    // The count covers the whole list, including entries the loop skips because the current model
    // lacks them.
    text(fmt::format("Selected ({})", entries.size()));
  }
  const tarvensim::TarvenSim* sim = world.get_resource<tarvensim::TarvenSim>();
  const std::optional<SceneTreeViewer> viewer =
      sim && sim->model ? std::optional<SceneTreeViewer>(std::in_place, *sim->model) : std::nullopt;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Indices can outlive the model they were taken from; this check keeps a stale one from
    // reaching the viewer. Without a viewer no index is looked up, so the check is not needed.
    if (viewer && !in_model(entries[i], *viewer)) continue;
    // Entries repeat labels such as "Geometry"; the position in the list keeps their widget ids
    // distinct.
    ImGui::PushID(static_cast<int>(i));
    draw_entry(world, names, entries[i], viewer ? &*viewer : nullptr);
    ImGui::PopID();
  }
}

}  // namespace tarvenapp::ui::selection_info
