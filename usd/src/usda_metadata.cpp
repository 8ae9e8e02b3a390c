/*
 * Reads the parenthesised metadata of a layer, prim, variant or property into the fields of its
 * Spec. metadata walks the entries, and metadata_entry looks up each key and lets the field's form
 * choose the reader. List edits gather in one ListOp per field, while the other forms replace the
 * whole field. Callers must have seen '(' before they enter, since it is taken unchecked.
 */
#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "usda_parser.hpp"

namespace usd {

using tarven_utils::text::debug_excerpt;

using Kind = SyntaxNode::Kind;

Result<void> UsdaParser::metadata(Spec& spec, PathTable::Id owner) {
  take();
  // The end of the tokens cannot keep this loop going: metadata_entry finds no key there and
  // returns an error.
  while (!peek().is_punct(')')) {
    if (peek().is_punct(';')) {
      take();
      continue;
    }
    if (peek().kind == TokenKind::String) {
      spec.fields["documentation"] = Value{"string", take().text};
      continue;
    }
    if (auto read = metadata_entry(spec, owner); !read) return read;
  }
  take();
  return {};
}

Result<void> UsdaParser::metadata_entry(Spec& spec, PathTable::Id owner) {
  std::string keyword;
  // The word counts as a list edit only if another identifier follows, so "prepend references =
  // ..." is an edit while "add = 1" has a key called add.
  if (is_list_op_keyword(peek()) && peek(1).kind == TokenKind::Identifier) keyword = take().text;
  const Token& key_token = peek();
  auto key = identifier("a metadata key");
  if (!key) return std::unexpected(key.error());
  if (auto eq = expect_punct('='); !eq) return eq;
  auto field = find_metadata_field(*key);
  bool is_list_op = field && field->form != MetadataForm::Typed && field->form != MetadataForm::VariantSelection &&
                    field->form != MetadataForm::SubLayers;
  if (!keyword.empty() && !is_list_op)
    return fail(key_token, fmt::format("'{}' cannot edit {}", keyword, debug_excerpt(*key, "")));
  // Lines are recorded for the layer's own header alone. A known key is filed under field->field,
  // an unknown one as it was written.
  if (spec.type == SpecType::PseudoRoot) layer_.metadata_lines[field ? std::string(field->field) : *key] = key_token.line;
  if (!field) {
    auto node = value(1);
    if (!node) return std::unexpected(node.error());
    spec.fields[*key] = untyped_value(*node);
    return {};
  }
  switch (field->form) {
    case MetadataForm::Typed: {
      auto node = value(1);
      if (!node) return std::unexpected(node.error());
      // A value that does not fit the field's type keeps the type it was written with.
      auto typed = typed_value(*node, field->type);
      spec.fields[std::string(field->field)] = typed ? std::move(*typed) : untyped_value(*node);
      return {};
    }
    case MetadataForm::TokenListOp:
    case MetadataForm::StringListOp: {
      auto names = string_items();
      if (!names) return std::unexpected(names.error());
      // After "prepend x = [...]" and "append x = [...]" both lists stand in one ListOp; a later
      // plain "x = [...]" clears them and makes it explicit.
      apply_list_edit(list_op_field<std::string>(spec, field->field, field->type), keyword, std::move(*names));
      return {};
    }
    case MetadataForm::PathListOp: {
      auto paths = path_items(owner);
      if (!paths) return std::unexpected(paths.error());
      apply_list_edit(list_op_field<std::string>(spec, field->field, field->type), keyword, std::move(*paths));
      return {};
    }
    case MetadataForm::ArcListOp: {
      auto arcs = arc_items(owner);
      if (!arcs) return std::unexpected(arcs.error());
      apply_list_edit(list_op_field<CompositionArc>(spec, field->field, field->type), keyword, std::move(*arcs));
      return {};
    }
    case MetadataForm::VariantSelection: return variant_selection(spec, *field);
    case MetadataForm::SubLayers: return sublayers(spec);
  }
  return {};
}

Result<void> UsdaParser::variant_selection(Spec& spec, const MetadataField& field) {
  const Token& at = peek();
  if (!at.is_punct('{')) return fail(at, fmt::format("expected '{{', found {}", describe(at)));
  auto node = dictionary(1);
  if (!node) return std::unexpected(node.error());
  Dictionary selections;
  for (const SyntaxNode& entry : node->items) {
    // The entry must both declare the type string and hold a quoted value: string shape = "box"
    // stores "box" under "shape". Should a key come twice, the later entry wins.
    if (entry.entry_type != "string" || entry.kind != Kind::String) {
      return fail(ValueMismatch{entry.line, entry.column, "expected a string variant selection"});
    }
    selections.entries.insert_or_assign(entry.entry_key, Value{"string", entry.text});
  }
  spec.fields[std::string(field.field)] = Value{std::string(field.type), std::move(selections)};
  return {};
}

Result<void> UsdaParser::sublayers(Spec& spec) {
  // items would also accept None or a single item without brackets, so the bracket is demanded
  // here first.
  if (!peek().is_punct('[')) return fail(peek(), fmt::format("expected '[', found {}", describe(peek())));
  std::vector<std::string> paths;
  TupleArray offsets{2, {}};
  // The int returned for each item is a dummy; the real results go into paths and offsets, which
  // must grow together. Offsets lie flat, two numbers to a path, so the path at index 1 has its
  // offset at index 2 and its scale at index 3.
  auto read = items<int>([&]() -> Result<int> {
    if (peek().kind != TokenKind::Asset)
      return fail(peek(), fmt::format("expected an asset path, found {}", describe(peek())));
    paths.push_back(take().text);
    auto offset = layer_offset();
    if (!offset) return std::unexpected(offset.error());
    offsets.components.push_back(offset->offset);
    offsets.components.push_back(offset->scale);
    return 0;
  });
  if (!read) return std::unexpected(read.error());
  spec.fields["subLayers"] = Value{"string[]", std::move(paths)};
  spec.fields["subLayerOffsets"] = Value{"SdfLayerOffset[]", std::move(offsets)};
  return {};
}

}  // namespace usd
