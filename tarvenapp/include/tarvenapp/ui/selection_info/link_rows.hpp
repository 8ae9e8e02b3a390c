#pragma once

// The selection panel's rows of a selected link: index, name, parent, and the mass,
// centre of mass and inertia of the link as compiled.

#include <array>
#include <string>

#include "tarvensim_hl/model/link/link_view.hpp"

namespace tarvenapp::ui::selection_info {

struct LinkRowTexts {
  std::string index;
  /// The name, or "None".
  std::string name;
  /// The parent link's index, or "None".
  std::string parent;
  /// "{:.3f}" of the compiled mass (`ApparentLinkInertias`, not a per-world override).
  std::string mass;
  /// "[x, y, z]" of the centre of mass, three decimals each.
  std::string com;
  /// The inertia matrix about the link origin, each entry "{:>8.6f}".
  std::array<std::array<std::string, 3>, 3> inertia;
};

/// "Type not found: …" without `ApparentLinkInertias`; a link past its entries faults
/// with the index text.
LinkRowTexts link_row_texts(const tarvensim_hl::model::link::LinkView& link);

/// Six rows of (key, value) in the current two-column table: "Index", "Name" (wrapped),
/// "Parent", "Mass", "CoM", "Inertia" (three lines of three values).
void draw_link_rows(const tarvensim_hl::model::link::LinkView& link);

}  // namespace tarvenapp::ui::selection_info
