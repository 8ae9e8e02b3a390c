// The debug text of a record's fields, by walking its field table (debug_text.hpp).

#include <span>
#include <string>
#include <string_view>

#include "velkora_scene_descriptor/serde/debug_text.hpp"

namespace velkora_scene_descriptor::serde::debug_detail {

void append_field_table(std::string& out, std::string_view name, const void* owner,
                        std::span<const DebugField> fields) {
  out += name;
  if (fields.empty()) return;
  out += " { ";
  bool first = true;
  for (const DebugField& field : fields) {
    if (!first) out += ", ";
    first = false;
    out += field.key;
    out += ": ";
    field.append(out, owner);
  }
  out += " }";
}

}  // namespace velkora_scene_descriptor::serde::debug_detail
