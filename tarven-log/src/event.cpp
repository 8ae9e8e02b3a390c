/*
 * Joins an event's fields with spaces in their order, the `message` value bare, the others as
 * name=value.
 */
#include "tarven_log/event.hpp"

namespace tarven_log {

std::string format_fields(const Event& event) {
  std::string out;
  for (const Field& field : event.fields()) {
    if (!out.empty()) out += ' ';
    if (field.name != "message") {
      out += field.name;
      out += '=';
    }
    out += field.value;
  }
  return out;
}

}  // namespace tarven_log
