// The debug text of a link tree without recursion: each link's fields are rendered by its
// field table, except `children`, whose links are pushed onto the walk's stack.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde::debug_detail {

namespace {

using multibody::link::Link;

constexpr std::string_view kChildren = "children";

/// What is left to write: a piece of text, one field of a link, or a whole link.
struct Pending {
  enum class Kind { Text, Field, Link } kind;
  const Link* link;
  std::size_t field;
  std::string_view text;

  static Pending text_of(std::string_view text) { return {Kind::Text, nullptr, 0, text}; }
  static Pending field_of(const Link* link, std::size_t field) { return {Kind::Field, link, field, {}}; }
  static Pending link_of(const Link* link) { return {Kind::Link, link, 0, {}}; }
};

}  // namespace

void append_link_tree(std::string& out, const Link& root) {
  static constexpr auto decl = declaration_of<Link>();
  const auto fields = std::span<const DebugField>(debug_fields<RecordFields<Link>>);
  std::vector<Pending> stack{Pending::link_of(&root)};
  // Pushed in reverse, so that they come off the stack in order.
  auto push_link_fields = [&](const Link* link) {
    stack.push_back(Pending::text_of(" }"));
    for (std::size_t i = fields.size(); i-- > 0;) {
      stack.push_back(Pending::field_of(link, i));
      if (i > 0) stack.push_back(Pending::text_of(", "));
    }
  };
  auto push_children = [&](const Link* link) {
    stack.push_back(Pending::text_of("]"));
    for (std::size_t i = link->children.size(); i-- > 0;) {
      stack.push_back(Pending::link_of(&link->children[i]));
      if (i > 0) stack.push_back(Pending::text_of(", "));
    }
  };
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    switch (next.kind) {
      case Pending::Kind::Text:
        out += next.text;
        break;
      case Pending::Kind::Link:
        out += decl.name;
        if (fields.empty()) break;
        out += " { ";
        push_link_fields(next.link);
        break;
      case Pending::Kind::Field: {
        const DebugField& field = fields[next.field];
        out += field.key;
        out += ": ";
        if (field.key == kChildren) {
          out += '[';
          push_children(next.link);
        } else {
          field.append(out, next.link);
        }
        break;
      }
    }
  }
}

}  // namespace velkora_scene_descriptor::serde::debug_detail
