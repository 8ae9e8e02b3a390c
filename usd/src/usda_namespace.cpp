/*
 * Reads the body of the layer: prims, variant sets and variants, with properties handed on to
 * property. namespace_items looks at the next token and calls a header reader, which places a
 * record in layer_.specs, lists a new child in its parent and pushes a Scope; a '}' pops it again.
 * Scopes hold raw Spec pointers while more records are added, so this relies on layer_.specs
 * keeping its records at fixed addresses.
 */
#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "usd/path.hpp"
#include "usd/usda_reader.hpp"
#include "usda_parser.hpp"

namespace usd {

using tarven_utils::text::debug_excerpt;
using tarven_utils::text::path_excerpt;

Result<void> UsdaParser::reorder(Spec& prim) {
  take();
  const Token& what = peek();
  auto name = identifier("nameChildren, properties or rootPrims");
  if (!name) return std::unexpected(name.error());
  std::string field;
  // Both names order child prims, so they share a field. A second statement for the same field
  // replaces the first.
  if (*name == "nameChildren" || *name == "rootPrims")
    field = "primOrder";
  else if (*name == "properties")
    field = "propertyOrder";
  else
    return fail(what, fmt::format("cannot reorder {}", debug_excerpt(*name, "")));
  if (auto eq = expect_punct('='); !eq) return eq;
  auto names = string_items();
  if (!names) return std::unexpected(names.error());
  prim.fields[field] = Value{"token[]", std::move(*names)};
  return {};
}

Result<void> UsdaParser::namespace_items() {
  std::vector<Scope> scopes;
  while (true) {
    const Token& token = peek();
    // With no scope open, reorder and prims are all that is accepted. The end of the file is a
    // success here and an error once a scope is open.
    if (scopes.empty()) {
      if (token.kind == TokenKind::End) return {};
      if (token.is(TokenKind::Identifier, "reorder")) {
        if (auto read = reorder(layer_.specs["/"]); !read) return read;
        continue;
      }
      if (auto read = prim_header(PathTable::kRoot, layer_.specs["/"], scopes); !read) return read;
      continue;
    }
    if (token.kind == TokenKind::End) return fail(token, "expected '}', found end of file");
    if (token.is_punct('}')) {
      take();
      scopes.pop_back();
      continue;
    }
    // A copy: reading the item may open a scope, which can move the others.
    Scope scope = scopes.back();
    Result<void> read;
    // This test comes before the others because a variant set's body holds nothing but variants
    // and its closing brace.
    if (scope.is_variant_set) {
      read = variant_header(scope, scopes);
    } else if (is_specifier(token)) {
      read = prim_header(scope.path, *scope.spec, scopes);
    } else if (token.is(TokenKind::Identifier, "variantSet")) {
      read = variant_set_header(scope, scopes);
    } else if (token.is(TokenKind::Identifier, "reorder") &&
               (peek(1).is(TokenKind::Identifier, "nameChildren") || peek(1).is(TokenKind::Identifier, "properties"))) {
      // The second word decides: reorder also starts list edits, so "reorder rel x = [...]" goes
      // on to property instead.
      read = reorder(*scope.spec);
    } else {
      read = property(scope);
    }
    if (!read) return read;
  }
}

Result<void> UsdaParser::open_scope(std::vector<Scope>& scopes, Scope scope) {
  if (auto open = expect_punct('{'); !open) return open;
  scopes.push_back(std::move(scope));
  return {};
}

Result<void> UsdaParser::prim_header(PathTable::Id parent, Spec& parent_spec, std::vector<Scope>& scopes) {
  const Token& specifier = peek();
  if (!is_specifier(specifier)) {
    return fail(specifier, fmt::format("expected 'def', 'over' or 'class', found {}", describe(specifier)));
  }
  std::string specifier_text = take().text;
  std::string type_name;
  if (peek().kind == TokenKind::Identifier) type_name = take().text;
  const Token& name = peek();
  if (name.kind != TokenKind::String) return fail(name, fmt::format("expected a prim name, found {}", describe(name)));
  if (!is_identifier(name.text)) return fail(name, "invalid prim name \"" + debug_excerpt(name.text, "") + "\"");
  auto placed = layer_.specs.try_emplace_child_prim(parent, take().text, Spec{SpecType::Prim, {}});
  // A prim may appear once under its parent, unlike variant sets and variants, which can be opened
  // again and then fill the same record.
  if (!placed.inserted) return fail(name, fmt::format("duplicate prim {}", path_excerpt(layer_.specs.path(placed.id))));
  add_child_name(parent_spec, "primChildren", name.text);
  Spec& spec = *placed.spec;
  spec.fields["specifier"] = Value{"specifier", specifier_text};
  if (!type_name.empty()) spec.fields["typeName"] = Value{"token", type_name};
  if (peek().is_punct('(')) {
    if (auto read = metadata(spec, placed.id); !read) return read;
  }
  return open_scope(scopes, Scope{false, placed.id, &spec, ""});
}

Result<void> UsdaParser::variant_set_header(const Scope& prim, std::vector<Scope>& scopes) {
  take();
  const Token& set = peek();
  if (set.kind != TokenKind::String || !is_identifier(set.text)) {
    return fail(set, fmt::format("expected a variant set name, found {}", describe(set)));
  }
  std::string set_name = take().text;
  if (auto eq = expect_punct('='); !eq) return eq;
  // The set "shape" gets a record of its own, named "{shape=}" under the prim. Its variant "box"
  // becomes "{shape=box}" beside that record, not beneath it.
  auto placed = layer_.specs.try_emplace_child(prim.path, "{" + set_name + "=}");
  placed.spec->type = SpecType::VariantSet;
  if (placed.inserted) add_child_name(*prim.spec, "variantSetChildren", set_name);
  // The scope keeps the prim's path and spec, not the set's, since variant_header builds its names
  // from the prim and set_name.
  return open_scope(scopes, Scope{true, prim.path, prim.spec, set_name});
}

Result<void> UsdaParser::variant_header(const Scope& set, std::vector<Scope>& scopes) {
  const Token& variant = peek();
  if (variant.kind != TokenKind::String) {
    return fail(variant, fmt::format("expected a variant name, found {}", describe(variant)));
  }
  std::string variant_name = take().text;
  auto placed = layer_.specs.try_emplace_child(set.path, "{" + set.set_name + "=" + variant_name + "}");
  placed.spec->type = SpecType::Variant;
  // The set's record was already placed by variant_set_header, so the call below finds it again to
  // list the new variant there.
  if (placed.inserted)
    add_child_name(*layer_.specs.try_emplace_child(set.path, "{" + set.set_name + "=}").spec, "variantChildren",
                   variant_name);
  if (peek().is_punct('(')) {
    if (auto read = metadata(*placed.spec, placed.id); !read) return read;
  }
  // From here on the variant is the owner: prims and properties in its body are placed under its
  // path.
  return open_scope(scopes, Scope{false, placed.id, placed.spec, ""});
}

}  // namespace usd
