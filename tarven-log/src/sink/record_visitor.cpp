/*
 * Collects the "message" field apart and joins the others in order, as in "a = 1 b = 2".
 */
#include "tarven_log/sink/record_visitor.hpp"

namespace tarven_log::sink {

void RecordVisitor::visit(const Field& field) {
  if (field.name == "message") {
    message += field.value;
    return;
  }
  if (!fields.empty()) fields += ' ';
  fields += field.name;
  fields += " = ";
  fields += field.value;
}

}  // namespace tarven_log::sink
