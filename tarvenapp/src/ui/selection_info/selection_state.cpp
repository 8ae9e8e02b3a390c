/*
 * Gives the display text for a selection entry's kind.
 */
#include "tarvenapp/ui/selection_info/selection_state.hpp"

namespace tarvenapp::ui::selection_info {

const char* kind_text(SelectionEntry::Kind kind) {
  switch (kind) {
    case SelectionEntry::Kind::Mesh: return "Mesh";
    case SelectionEntry::Kind::Geom: return "Geom";
    case SelectionEntry::Kind::Link: return "Link";
  }
  // Reached only by a value outside the three enumerators.
  return "Mesh";
}

}  // namespace tarvenapp::ui::selection_info
