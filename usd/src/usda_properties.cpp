/*
 * Reads one property statement into a spec beneath the prim or variant that owns it. property
 * takes the words in front and chooses relationship or attribute; both get their record from
 * property_spec, so several statements about one name fill the same spec. What follows '=' goes to
 * targetPaths, connectionPaths, timeSamples or default, and a trailing parenthesis goes to
 * metadata. A spline is skipped and leaves no field.
 */
#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "usd/path.hpp"
#include "usda_parser.hpp"

namespace usd {

using tarven_utils::text::debug_excerpt;
using tarven_utils::text::path_excerpt;

namespace {

/// A number too large for its type names the attribute it was written for.
ValueMismatch in_attribute(ValueMismatch mismatch, const std::string& attribute_path) {
  // Other mismatches pass through unchanged.
  if (mismatch.out_of_range) mismatch.what += fmt::format(" in {}", path_excerpt(attribute_path));
  return mismatch;
}

}  // namespace

Result<void> UsdaParser::property(const Scope& owner) {
  const Token& start = peek();
  std::string keyword;
  // The words in front have a fixed order: list edit, custom, variability. In "custom uniform
  // token x" custom becomes true, variability is "uniform", and token is left for attribute to
  // read as the type.
  if (is_list_op_keyword(start)) keyword = take().text;
  bool custom = false;
  if (peek().is(TokenKind::Identifier, "custom")) {
    take();
    custom = true;
  }
  std::string variability;
  if (peek().is(TokenKind::Identifier, "uniform") || peek().is(TokenKind::Identifier, "varying") ||
      peek().is(TokenKind::Identifier, "config")) {
    variability = take().text;
  }
  if (peek().kind != TokenKind::Identifier) {
    return fail(peek(), fmt::format("expected a prim, property or variant set, found {}", describe(peek())));
  }
  if (peek().text == "rel") {
    take();
    return relationship(owner, keyword, custom, variability);
  }
  return attribute(owner, keyword, custom, variability);
}

Result<SpecMap::Placed> UsdaParser::property_spec(const Scope& owner, const Token& name, SpecType type) {
  if (!is_namespaced_identifier(name.text))
    return fail(name, "invalid property name \"" + debug_excerpt(name.text, "") + "\"");
  auto placed = layer_.specs.try_emplace_child(owner.path, "." + name.text, Spec{type, {}});
  // A record that is already there is fine while the kinds agree: "float x = 1" and then "float
  // x.timeSamples = {...}" meet in one spec.
  if (!placed.inserted && placed.spec->type != type)
    return fail(name, fmt::format("{} is declared twice as different property kinds",
                                  path_excerpt(layer_.specs.path(placed.id))));
  if (placed.inserted) add_child_name(*owner.spec, "properties", name.text);
  return placed;
}

Result<void> UsdaParser::relationship(const Scope& owner, const std::string& keyword, bool custom,
                                      const std::string& variability) {
  const Token& name = peek();
  if (name.kind != TokenKind::Identifier)
    return fail(name, fmt::format("expected a relationship name, found {}", describe(name)));
  take();
  auto placed = property_spec(owner, name, SpecType::Relationship);
  if (!placed) return std::unexpected(placed.error());
  Spec& spec = *placed->spec;
  if (custom) spec.fields["custom"] = Value{"bool", true};
  if (!variability.empty()) spec.fields["variability"] = Value{"variability", variability};
  // Without '=' the statement only declares the relationship and makes no targetPaths field. A
  // list edit has nothing to apply then, so it is an error.
  if (peek().is_punct('=')) {
    take();
    auto targets = path_items(owner.path);
    if (!targets) return std::unexpected(targets.error());
    apply_list_edit(list_op_field<std::string>(spec, "targetPaths", "SdfPathListOp"), keyword, std::move(*targets));
  } else if (!keyword.empty()) {
    return fail(peek(), fmt::format("expected '=', found {}", describe(peek())));
  }
  // The owner's path is passed, not the property's, so paths in the metadata share their anchor
  // with the targets above.
  if (peek().is_punct('(')) return metadata(spec, owner.path);
  return {};
}

Result<void> UsdaParser::attribute(const Scope& owner, const std::string& keyword, bool custom,
                                   const std::string& variability) {
  std::string type = take().text;
  if (peek().is_punct('[')) {
    take();
    if (auto closed = expect_punct(']'); !closed) return closed;
    // The brackets come as tokens of their own, so float, '[' and ']' are joined into "float[]",
    // the name later given to typed_value.
    type += "[]";
  }
  const Token& name = peek();
  if (name.kind != TokenKind::Identifier)
    return fail(name, fmt::format("expected an attribute name, found {}", describe(name)));
  take();
  auto placed = property_spec(owner, name, SpecType::Attribute);
  if (!placed) return std::unexpected(placed.error());
  Spec& spec = *placed->spec;
  // Each mention writes the type again, so the last one stands.
  spec.fields["typeName"] = Value{"token", type};
  if (custom) spec.fields["custom"] = Value{"bool", true};
  if (!variability.empty()) spec.fields["variability"] = Value{"variability", variability};

  std::string suffix;
  if (peek().is_punct('.')) {
    take();
    const Token& what = peek();
    auto read = identifier("connect, timeSamples or spline");
    if (!read) return std::unexpected(read.error());
    if (*read != "connect" && *read != "timeSamples" && *read != "spline") {
      return fail(what, fmt::format("unknown attribute suffix '.{}'", debug_excerpt(*read, "")));
    }
    suffix = *read;
  }
  // This check waits until the suffix is known: "prepend token x.connect = ..." is allowed,
  // "prepend token x = ..." is not.
  if (!keyword.empty() && suffix != "connect")
    return fail(name, fmt::format("'{}' can only edit connections", keyword));

  if (peek().is_punct('=')) {
    take();
    // A fresh Result means success. The timeSamples and spline branches assign it; the other two
    // return their errors themselves.
    Result<void> read;
    if (suffix == "connect") {
      auto sources = path_items(owner.path);
      if (!sources) return std::unexpected(sources.error());
      apply_list_edit(list_op_field<std::string>(spec, "connectionPaths", "SdfPathListOp"), keyword,
                      std::move(*sources));
    } else if (suffix == "timeSamples") {
      read = time_samples(*placed, type);
    } else if (suffix == "spline") {
      read = skip_braces();
    } else {
      auto node = value(1);
      if (!node) return std::unexpected(node.error());
      auto typed = typed_value(*node, type);
      // A default that does not fit its type ends the parse, whereas metadata_entry keeps such a
      // value untyped. The path's text is built only on this failure.
      if (!typed) return fail(in_attribute(typed.error(), layer_.specs.path(placed->id)));
      spec.fields["default"] = std::move(*typed);
      spec.default_line = node->line;
    }
    if (!read) return read;
  } else if (!suffix.empty()) {
    // A suffix calls for a value, so "float x.timeSamples" alone is an error while "float x" is a
    // plain declaration.
    return fail(peek(), fmt::format("expected '=', found {}", describe(peek())));
  }
  if (peek().is_punct('(')) return metadata(spec, owner.path);
  return {};
}

Result<void> UsdaParser::time_samples(const SpecMap::Placed& attribute, const std::string& type) {
  if (auto open = expect_punct('{'); !open) return open;
  std::size_t count = 0;
  while (!peek().is_punct('}')) {
    const Token& time = peek();
    if (time.kind != TokenKind::Number)
      return fail(time, fmt::format("expected a sample time, found {}", describe(time)));
    take();
    if (auto colon = expect_punct(':'); !colon) return colon;
    auto node = value(1);
    if (!node) return std::unexpected(node.error());
    // The value is converted only to check it against the type and is then dropped.
    if (auto typed = typed_value(*node, type); !typed)
      return fail(in_attribute(typed.error(), layer_.specs.path(attribute.id)));
    ++count;
    // A comma may stand before the closing brace: "{ 0: 1, 1.5: 2, }" gives a count of 2, and "{}"
    // gives 0. A time written twice is counted twice.
    if (!peek().is_punct(',')) break;
    take();
  }
  if (auto closed = expect_punct('}'); !closed) return closed;
  // Stored only once the closing brace was found. It replaces the count from an earlier block for
  // the same attribute.
  attribute.spec->fields["timeSamples"] = Value{"timeSamples", TimeSamples{count}};
  return {};
}

Result<void> UsdaParser::skip_braces() {
  const Token& open = peek();
  if (auto opened = expect_punct('{'); !opened) return opened;
  std::size_t depth = 1;
  // For "{ a { b } }" depth runs 1, 2, 1, 0. Other kinds of bracket are passed over uncounted.
  while (depth > 0) {
    const Token& token = take();
    // Without this test the loop would not end on an unclosed block, since take keeps returning
    // the End token. The error points at the opening brace, which is why that token was kept.
    if (token.kind == TokenKind::End) return fail(open, "unbalanced '{'");
    if (token.is_punct('{')) ++depth;
    if (token.is_punct('}')) --depth;
  }
  return {};
}

}  // namespace usd
