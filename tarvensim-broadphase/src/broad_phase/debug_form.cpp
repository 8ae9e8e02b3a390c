/*
 * Formats a debug record as `Name { a: 1, b: 2 }`. A record without fields comes out as the bare
 * name, with no braces.
 */
#include "tarvensim_broadphase/broad_phase/debug_form.hpp"

namespace tarvensim_broadphase::broad_phase {

std::string debug_record(std::string_view name, std::initializer_list<DebugField> fields) {
  std::string out(name);
  if (fields.size() == 0) return out;
  out += " { ";
  bool first = true;
  for (const DebugField& field : fields) {
    if (!first) out += ", ";
    first = false;
    out += field.name;
    out += ": ";
    out += field.text;
  }
  out += " }";
  return out;
}

}  // namespace tarvensim_broadphase::broad_phase
