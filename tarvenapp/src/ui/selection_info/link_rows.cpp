/*
 * Formats a link's identity, mass, centre of mass and inertia, then lays them out as rows of a
 * two-column table. The mass properties come from the model's store rather than from the link
 * itself, and are matched to it by index.
 */
#include "tarvenapp/ui/selection_info/link_rows.hpp"

#include <imgui.h>

#include <fmt/format.h>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/link/link_modules.hpp"
#include "table_rows.hpp"

namespace tarvenapp::ui::selection_info {

LinkRowTexts link_row_texts(const tarvensim_hl::model::link::LinkView& link) {
  using tarvensim_hl::model::link::ApparentLinkInertias;
  const auto& inertias = tarvensim_core::query::query<const ApparentLinkInertias&>(link.model.store()).inertias;
  // The inertia list runs parallel to the links, so the link's own index selects its entry; the
  // index is checked before use.
  const auto& entry = tarven_utils::at_checked(inertias, link.index);
  const Eigen::Vector3f com = entry.center_of_mass();
  // The stored upper triangle (xx, xy, xz, yy, yz, zz), mirrored.
  const Eigen::Matrix3f matrix = entry.inertia.to_matrix();
  LinkRowTexts texts{
      .index = fmt::format("{}", link.index),
      .name = link.link.name.value_or("None"),
      .parent = link.link.parent ? fmt::format("{}", *link.link.parent) : "None",
      .mass = fmt::format("{:.3f}", entry.mass),
      .com = fmt::format("[{:.3f}, {:.3f}, {:.3f}]", com.x(), com.y(), com.z()),
      .inertia = {},
  };
  // Width 8 just fits a non-negative value below ten: 0.5 becomes "0.500000", while -0.5 takes
  // nine characters and is not cut.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) texts.inertia[r][c] = fmt::format("{:>8.6f}", matrix(r, c));
  return texts;
}

void draw_link_rows(const tarvensim_hl::model::link::LinkView& link) {
  const LinkRowTexts texts = link_row_texts(link);
  key_value_row("Index", texts.index);
  key_value_row("Name", texts.name, Wrap::Yes);
  key_value_row("Parent", texts.parent);
  key_value_row("Mass", texts.mass);
  key_value_row("CoM", texts.com);
  key_cell("Inertia");
  ImGui::PushID("inertia");
  // The group makes the three text lines a single item within the value cell.
  ImGui::BeginGroup();
  for (const auto& row : texts.inertia) {
    ImGui::TextUnformatted(row[0].c_str());
    // The first number starts a new line and the other two are pulled up beside it, giving three
    // lines of three.
    for (int c = 1; c < 3; ++c) {
      ImGui::SameLine();
      ImGui::TextUnformatted(row[c].c_str());
    }
  }
  ImGui::EndGroup();
  ImGui::PopID();
}

}  // namespace tarvenapp::ui::selection_info
