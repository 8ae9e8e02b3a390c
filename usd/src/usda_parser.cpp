#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "metadata_fields.hpp"
#include "tarven_utils/text.hpp"
#include "typed_value.hpp"
#include "usd/path.hpp"
#include "usd/usda_reader.hpp"
#include "usda_syntax.hpp"
#include "usda_token.hpp"

namespace usd {
namespace {

using Kind = SyntaxNode::Kind;

template <class T>
using Result = std::expected<T, ParseError>;

bool is_list_op_keyword(const Token& token) {
  if (token.kind != TokenKind::Identifier) return false;
  return token.text == "add" || token.text == "delete" || token.text == "append" || token.text == "prepend" ||
         token.text == "reorder";
}

bool is_specifier(const Token& token) {
  return token.kind == TokenKind::Identifier && (token.text == "def" || token.text == "over" || token.text == "class");
}

/// Applies one authored list edit ("" for an explicit list) to `op`.
template <class T>
void apply_list_edit(ListOp<T>& op, std::string_view keyword, std::vector<T> items) {
  if (keyword.empty()) {
    op = ListOp<T>{};
    op.is_explicit = true;
    op.explicit_items = std::move(items);
  } else if (keyword == "add") {
    op.added_items = std::move(items);
  } else if (keyword == "prepend") {
    op.prepended_items = std::move(items);
  } else if (keyword == "append") {
    op.appended_items = std::move(items);
  } else if (keyword == "delete") {
    op.deleted_items = std::move(items);
  } else {
    op.ordered_items = std::move(items);
  }
}

/// Adds `name` to the token list `field` of `spec` unless it is there already.
void add_child_name(Spec& spec, const std::string& field, const std::string& name) {
  auto [entry, inserted] = spec.fields.try_emplace(field, Value{"token[]", std::vector<std::string>{}});
  auto& names = std::get<std::vector<std::string>>(entry->second.data);
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::string& file) : tokens_(std::move(tokens)), file_(file) {}

  Result<Layer> run() {
    layer_.identifier = file_;
    Spec& root = layer_.specs["/"];
    root.type = SpecType::PseudoRoot;
    if (peek().is_punct('(')) {
      if (auto read = metadata("/", "/"); !read) return std::unexpected(read.error());
    }
    if (auto read = namespace_items(); !read) return std::unexpected(read.error());
    return std::move(layer_);
  }

 private:
  std::vector<Token> tokens_;
  const std::string& file_;
  std::size_t pos_ = 0;
  Layer layer_;

  const Token& peek(std::size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
  const Token& take() {
    const Token& token = peek();
    if (pos_ + 1 < tokens_.size()) ++pos_;
    return token;
  }

  std::unexpected<ParseError> fail(const Token& at, std::string what) const {
    return std::unexpected(ParseError{file_, at.line, at.column, std::move(what)});
  }
  std::unexpected<ParseError> fail(const ValueMismatch& mismatch) const {
    return std::unexpected(ParseError{file_, mismatch.line, mismatch.column, mismatch.what});
  }

  static std::string describe(const Token& token) {
    if (token.kind == TokenKind::End) return "end of file";
    if (token.kind == TokenKind::String) return "a string";
    return "'" + token.text + "'";
  }

  Result<void> expect_punct(char c) {
    if (!peek().is_punct(c)) return fail(peek(), fmt::format("expected '{}', found {}", c, describe(peek())));
    take();
    return {};
  }

  Result<std::string> identifier(std::string_view what) {
    if (peek().kind != TokenKind::Identifier) return fail(peek(), fmt::format("expected {}, found {}", what, describe(peek())));
    return take().text;
  }

  Result<void> nesting(const Token& at, std::size_t depth) const {
    if (depth > kMaxNesting) return fail(at, fmt::format("nesting deeper than {} levels", kMaxNesting));
    return {};
  }

  // ---- values -------------------------------------------------------------------------

  Result<SyntaxNode> value(std::size_t depth) {
    const Token& token = peek();
    if (auto deep = nesting(token, depth); !deep) return std::unexpected(deep.error());
    SyntaxNode node;
    node.line = token.line;
    node.column = token.column;
    if (token.is_punct('(') || token.is_punct('[')) {
      bool tuple = token.is_punct('(');
      node.kind = tuple ? Kind::Tuple : Kind::List;
      char close = tuple ? ')' : ']';
      take();
      while (!peek().is_punct(close)) {
        auto item = value(depth + 1);
        if (!item) return item;
        node.items.push_back(std::move(*item));
        if (!peek().is_punct(',')) break;
        take();
      }
      if (auto closed = expect_punct(close); !closed) return std::unexpected(closed.error());
      return node;
    }
    if (token.is_punct('{')) return dictionary(depth);
    switch (token.kind) {
      case TokenKind::Number: node.kind = Kind::Number; break;
      case TokenKind::String: node.kind = Kind::String; break;
      case TokenKind::Asset: node.kind = Kind::Asset; break;
      case TokenKind::Path: node.kind = Kind::Path; break;
      case TokenKind::Identifier: node.kind = token.text == "None" ? Kind::None : Kind::Identifier; break;
      default: return fail(token, fmt::format("expected a value, found {}", describe(token)));
    }
    node.text = take().text;
    return node;
  }

  /// `{ <type> <key> = <value> ... }`, entries apart by newlines or ';'.
  Result<SyntaxNode> dictionary(std::size_t depth) {
    SyntaxNode node;
    node.kind = Kind::Dictionary;
    node.line = peek().line;
    node.column = peek().column;
    take();
    while (!peek().is_punct('}')) {
      if (peek().is_punct(';')) {
        take();
        continue;
      }
      auto type = identifier("a value type");
      if (!type) return std::unexpected(type.error());
      if (peek().is_punct('[')) {
        take();
        if (auto closed = expect_punct(']'); !closed) return std::unexpected(closed.error());
        *type += "[]";
      }
      const Token& key = peek();
      if (key.kind != TokenKind::Identifier && key.kind != TokenKind::String) {
        return fail(key, fmt::format("expected a dictionary key, found {}", describe(key)));
      }
      std::string key_text = take().text;
      if (auto eq = expect_punct('='); !eq) return std::unexpected(eq.error());
      auto entry = value(depth + 1);
      if (!entry) return entry;
      entry->entry_type = std::move(*type);
      entry->entry_key = std::move(key_text);
      node.items.push_back(std::move(*entry));
    }
    take();
    return node;
  }

  /// A path value made absolute against the prim that wrote it.
  Result<std::string> absolute_path(const Token& token, const std::string& anchor) {
    auto path = make_absolute(token.text, anchor);
    if (!path || token.text.empty()) return fail(token, fmt::format("invalid path <{}>", token.text));
    return *path;
  }

  /// None, one item, or a list of items, each read by `item`.
  template <class T, class ReadItem>
  Result<std::vector<T>> items(ReadItem item) {
    std::vector<T> out;
    if (peek().is(TokenKind::Identifier, "None")) {
      take();
      return out;
    }
    if (!peek().is_punct('[')) {
      auto one = item();
      if (!one) return std::unexpected(one.error());
      out.push_back(std::move(*one));
      return out;
    }
    take();
    while (!peek().is_punct(']')) {
      auto one = item();
      if (!one) return std::unexpected(one.error());
      out.push_back(std::move(*one));
      if (!peek().is_punct(',')) break;
      take();
    }
    if (auto closed = expect_punct(']'); !closed) return std::unexpected(closed.error());
    return out;
  }

  Result<std::vector<std::string>> path_items(const std::string& anchor) {
    return items<std::string>([&]() -> Result<std::string> {
      if (peek().kind != TokenKind::Path) return fail(peek(), fmt::format("expected a path, found {}", describe(peek())));
      return absolute_path(take(), anchor);
    });
  }

  Result<std::vector<std::string>> string_items() {
    return items<std::string>([&]() -> Result<std::string> {
      if (peek().kind != TokenKind::String) return fail(peek(), fmt::format("expected a string, found {}", describe(peek())));
      return take().text;
    });
  }

  /// `(offset = 1; scale = 2)` after a reference, payload or sublayer; other entries
  /// (customData) are read and left out.
  Result<LayerOffset> layer_offset() {
    LayerOffset out;
    if (!peek().is_punct('(')) return out;
    take();
    while (!peek().is_punct(')')) {
      if (peek().is_punct(';') || peek().is_punct(',')) {
        take();
        continue;
      }
      auto key = identifier("a layer offset entry");
      if (!key) return std::unexpected(key.error());
      if (auto eq = expect_punct('='); !eq) return std::unexpected(eq.error());
      auto node = value(1);
      if (!node) return std::unexpected(node.error());
      if (*key == "offset" || *key == "scale") {
        auto number = typed_value(*node, "double");
        if (!number || number->is_none()) return fail(peek(), fmt::format("expected a number for {}", *key));
        (*key == "offset" ? out.offset : out.scale) = *number->get<double>();
      }
    }
    take();
    return out;
  }

  Result<std::vector<CompositionArc>> arc_items(const std::string& anchor) {
    return items<CompositionArc>([&]() -> Result<CompositionArc> {
      CompositionArc arc;
      if (peek().kind == TokenKind::Asset) arc.asset_path = take().text;
      if (peek().kind == TokenKind::Path) {
        auto path = absolute_path(take(), anchor);
        if (!path) return std::unexpected(path.error());
        arc.prim_path = std::move(*path);
      } else if (arc.asset_path.empty()) {
        return fail(peek(), fmt::format("expected an asset or a path, found {}", describe(peek())));
      }
      auto offset = layer_offset();
      if (!offset) return std::unexpected(offset.error());
      arc.layer_offset = *offset;
      return arc;
    });
  }

  // ---- metadata -----------------------------------------------------------------------

  /// `( ... )` after a layer header, prim, variant or property: entries stored in the spec
  /// at `path`; paths in them are made absolute against the prim `anchor`.
  Result<void> metadata(const std::string& path, const std::string& anchor) {
    take();
    while (!peek().is_punct(')')) {
      if (peek().is_punct(';')) {
        take();
        continue;
      }
      if (peek().kind == TokenKind::String) {
        layer_.specs[path].fields["documentation"] = Value{"string", take().text};
        continue;
      }
      if (auto read = metadata_entry(path, anchor); !read) return read;
    }
    take();
    return {};
  }

  template <class T>
  ListOp<T>& list_op_field(const std::string& path, std::string_view field, std::string_view type) {
    auto [entry, inserted] = layer_.specs[path].fields.try_emplace(std::string(field), Value{std::string(type), ListOp<T>{}});
    if (!entry->second.template get<ListOp<T>>()) entry->second = Value{std::string(type), ListOp<T>{}};
    return std::get<ListOp<T>>(entry->second.data);
  }

  Result<void> metadata_entry(const std::string& path, const std::string& anchor) {
    std::string keyword;
    if (is_list_op_keyword(peek()) && peek(1).kind == TokenKind::Identifier) keyword = take().text;
    const Token& key_token = peek();
    auto key = identifier("a metadata key");
    if (!key) return std::unexpected(key.error());
    if (auto eq = expect_punct('='); !eq) return eq;
    auto field = find_metadata_field(*key);
    bool is_list_op = field && field->form != MetadataForm::Typed && field->form != MetadataForm::VariantSelection &&
                      field->form != MetadataForm::SubLayers;
    if (!keyword.empty() && !is_list_op) return fail(key_token, fmt::format("'{}' cannot edit {}", keyword, *key));
    Spec& spec = layer_.specs[path];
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
        apply_list_edit(list_op_field<std::string>(path, field->field, field->type), keyword, std::move(*names));
        return {};
      }
      case MetadataForm::PathListOp: {
        auto paths = path_items(anchor);
        if (!paths) return std::unexpected(paths.error());
        apply_list_edit(list_op_field<std::string>(path, field->field, field->type), keyword, std::move(*paths));
        return {};
      }
      case MetadataForm::ArcListOp: {
        auto arcs = arc_items(anchor);
        if (!arcs) return std::unexpected(arcs.error());
        apply_list_edit(list_op_field<CompositionArc>(path, field->field, field->type), keyword, std::move(*arcs));
        return {};
      }
      case MetadataForm::VariantSelection: return variant_selection(spec, *field);
      case MetadataForm::SubLayers: return sublayers(spec);
    }
    return {};
  }

  /// `variants = { string shape = "box" }`
  Result<void> variant_selection(Spec& spec, const MetadataField& field) {
    const Token& at = peek();
    if (!at.is_punct('{')) return fail(at, fmt::format("expected '{{', found {}", describe(at)));
    auto node = dictionary(1);
    if (!node) return std::unexpected(node.error());
    Dictionary selections;
    for (const SyntaxNode& entry : node->items) {
      if (entry.entry_type != "string" || entry.kind != Kind::String) {
        return fail(ValueMismatch{entry.line, entry.column, "expected a string variant selection"});
      }
      selections.entries.insert_or_assign(entry.entry_key, Value{"string", entry.text});
    }
    spec.fields[std::string(field.field)] = Value{std::string(field.type), std::move(selections)};
    return {};
  }

  /// `subLayers = [@a.usda@ (offset = 1), @b.usda@]`
  Result<void> sublayers(Spec& spec) {
    if (!peek().is_punct('[')) return fail(peek(), fmt::format("expected '[', found {}", describe(peek())));
    std::vector<std::string> paths;
    TupleArray offsets{2, {}};
    auto read = items<int>([&]() -> Result<int> {
      if (peek().kind != TokenKind::Asset) return fail(peek(), fmt::format("expected an asset path, found {}", describe(peek())));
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

  // ---- prims --------------------------------------------------------------------------

  /// `reorder nameChildren = [...]` or `reorder properties = [...]` or `reorder rootPrims`.
  Result<void> reorder(const std::string& prim_path) {
    take();
    const Token& what = peek();
    auto name = identifier("nameChildren, properties or rootPrims");
    if (!name) return std::unexpected(name.error());
    std::string field;
    if (*name == "nameChildren" || *name == "rootPrims") field = "primOrder";
    else if (*name == "properties") field = "propertyOrder";
    else return fail(what, fmt::format("cannot reorder {}", *name));
    if (auto eq = expect_punct('='); !eq) return eq;
    auto names = string_items();
    if (!names) return std::unexpected(names.error());
    layer_.specs[prim_path].fields[field] = Value{"token[]", std::move(*names)};
    return {};
  }

  /// An open `{`: a prim's or variant's body, or a variant set's list of variants.
  struct Scope {
    bool is_variant_set = false;
    /// The prim or variant path the body belongs to, or the prim of the variant set.
    std::string path;
    std::string set_name;
  };

  /// Prims, variant sets and properties of the whole layer. Nesting is kept in a list of
  /// open scopes rather than in recursion, so deep nesting cannot exhaust the stack.
  Result<void> namespace_items() {
    std::vector<Scope> scopes;
    while (true) {
      const Token& token = peek();
      if (scopes.empty()) {
        if (token.kind == TokenKind::End) return {};
        if (token.is(TokenKind::Identifier, "reorder")) {
          if (auto read = reorder("/"); !read) return read;
          continue;
        }
        if (auto read = prim_header("/", scopes); !read) return read;
        continue;
      }
      if (token.kind == TokenKind::End) return fail(token, "expected '}', found end of file");
      if (token.is_punct('}')) {
        take();
        scopes.pop_back();
        continue;
      }
      // Copies: pushing a scope may move the one at the back.
      std::string path = scopes.back().path;
      Result<void> read;
      if (scopes.back().is_variant_set) {
        read = variant_header(path, scopes.back().set_name, scopes);
      } else if (is_specifier(token)) {
        read = prim_header(path, scopes);
      } else if (token.is(TokenKind::Identifier, "variantSet")) {
        read = variant_set_header(path, scopes);
      } else if (token.is(TokenKind::Identifier, "reorder") && (peek(1).is(TokenKind::Identifier, "nameChildren") ||
                                                                peek(1).is(TokenKind::Identifier, "properties"))) {
        read = reorder(path);
      } else {
        read = property(path);
      }
      if (!read) return read;
    }
  }

  Result<void> open_scope(const Token& at, std::vector<Scope>& scopes, Scope scope) {
    if (scopes.size() + 1 > kMaxNesting) return fail(at, fmt::format("nesting deeper than {} levels", kMaxNesting));
    if (auto open = expect_punct('{'); !open) return open;
    scopes.push_back(std::move(scope));
    return {};
  }

  /// `def Xform "Name" (metadata) {`
  Result<void> prim_header(const std::string& parent, std::vector<Scope>& scopes) {
    const Token& specifier = peek();
    if (!is_specifier(specifier)) {
      return fail(specifier, fmt::format("expected 'def', 'over' or 'class', found {}", describe(specifier)));
    }
    if (scopes.size() + 1 > kMaxNesting) return fail(specifier, fmt::format("nesting deeper than {} levels", kMaxNesting));
    std::string specifier_text = take().text;
    std::string type_name;
    if (peek().kind == TokenKind::Identifier) type_name = take().text;
    const Token& name = peek();
    if (name.kind != TokenKind::String) return fail(name, fmt::format("expected a prim name, found {}", describe(name)));
    if (!is_identifier(name.text)) return fail(name, "invalid prim name " + tarven_utils::text::debug(name.text));
    std::string path = child_path(parent, take().text);
    if (layer_.specs.contains(path)) return fail(name, fmt::format("duplicate prim {}", path));
    add_child_name(layer_.specs[parent], "primChildren", name.text);
    Spec& spec = layer_.specs[path];
    spec.type = SpecType::Prim;
    spec.fields["specifier"] = Value{"specifier", specifier_text};
    if (!type_name.empty()) spec.fields["typeName"] = Value{"token", type_name};
    if (peek().is_punct('(')) {
      if (auto read = metadata(path, path); !read) return read;
    }
    return open_scope(specifier, scopes, Scope{false, path, ""});
  }

  /// `variantSet "shape" = {`
  Result<void> variant_set_header(const std::string& prim_path, std::vector<Scope>& scopes) {
    const Token& at = take();
    const Token& set = peek();
    if (set.kind != TokenKind::String || !is_identifier(set.text)) {
      return fail(set, fmt::format("expected a variant set name, found {}", describe(set)));
    }
    std::string set_name = take().text;
    if (auto eq = expect_punct('='); !eq) return eq;
    add_child_name(layer_.specs[prim_path], "variantSetChildren", set_name);
    layer_.specs[variant_set_path(prim_path, set_name)].type = SpecType::VariantSet;
    return open_scope(at, scopes, Scope{true, prim_path, set_name});
  }

  /// `"box" (metadata) {` inside a variant set.
  Result<void> variant_header(const std::string& prim_path, const std::string& set_name, std::vector<Scope>& scopes) {
    const Token& variant = peek();
    if (variant.kind != TokenKind::String) {
      return fail(variant, fmt::format("expected a variant name, found {}", describe(variant)));
    }
    std::string variant_name = take().text;
    add_child_name(layer_.specs[variant_set_path(prim_path, set_name)], "variantChildren", variant_name);
    std::string path = variant_path(prim_path, set_name, variant_name);
    layer_.specs[path].type = SpecType::Variant;
    if (peek().is_punct('(')) {
      if (auto read = metadata(path, strip_variant_selections(prim_path)); !read) return read;
    }
    return open_scope(variant, scopes, Scope{false, path, ""});
  }

  // ---- properties ---------------------------------------------------------------------

  Result<void> property(const std::string& prim_path) {
    const Token& start = peek();
    std::string keyword;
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
      return relationship(prim_path, keyword, custom, variability);
    }
    return attribute(prim_path, keyword, custom, variability);
  }

  /// The property's spec, made on first mention; a name held by the other kind of
  /// property is an error.
  Result<Spec*> property_spec(const std::string& prim_path, const Token& name, SpecType type) {
    if (!is_namespaced_identifier(name.text)) return fail(name, "invalid property name " + tarven_utils::text::debug(name.text));
    std::string path = property_path(prim_path, name.text);
    auto [entry, inserted] = layer_.specs.try_emplace(path, Spec{type, {}});
    if (!inserted && entry->second.type != type) return fail(name, fmt::format("{} is declared twice as different property kinds", path));
    add_child_name(layer_.specs[prim_path], "properties", name.text);
    return &entry->second;
  }

  Result<void> relationship(const std::string& prim_path, const std::string& keyword, bool custom,
                            const std::string& variability) {
    const Token& name = peek();
    if (name.kind != TokenKind::Identifier) return fail(name, fmt::format("expected a relationship name, found {}", describe(name)));
    take();
    auto spec = property_spec(prim_path, name, SpecType::Relationship);
    if (!spec) return std::unexpected(spec.error());
    if (custom) (*spec)->fields["custom"] = Value{"bool", true};
    if (!variability.empty()) (*spec)->fields["variability"] = Value{"variability", variability};
    std::string anchor = strip_variant_selections(prim_path);
    if (peek().is_punct('=')) {
      take();
      auto targets = path_items(anchor);
      if (!targets) return std::unexpected(targets.error());
      auto& op = list_op_field<std::string>(property_path(prim_path, name.text), "targetPaths", "SdfPathListOp");
      apply_list_edit(op, keyword, std::move(*targets));
    } else if (!keyword.empty()) {
      return fail(peek(), fmt::format("expected '=', found {}", describe(peek())));
    }
    if (peek().is_punct('(')) return metadata(property_path(prim_path, name.text), anchor);
    return {};
  }

  Result<void> attribute(const std::string& prim_path, const std::string& keyword, bool custom,
                         const std::string& variability) {
    std::string type = take().text;
    if (peek().is_punct('[')) {
      take();
      if (auto closed = expect_punct(']'); !closed) return closed;
      type += "[]";
    }
    const Token& name = peek();
    if (name.kind != TokenKind::Identifier) return fail(name, fmt::format("expected an attribute name, found {}", describe(name)));
    take();
    auto spec = property_spec(prim_path, name, SpecType::Attribute);
    if (!spec) return std::unexpected(spec.error());
    std::string path = property_path(prim_path, name.text);
    (*spec)->fields["typeName"] = Value{"token", type};
    if (custom) (*spec)->fields["custom"] = Value{"bool", true};
    if (!variability.empty()) (*spec)->fields["variability"] = Value{"variability", variability};
    std::string anchor = strip_variant_selections(prim_path);

    std::string suffix;
    if (peek().is_punct('.')) {
      take();
      const Token& what = peek();
      auto read = identifier("connect, timeSamples or spline");
      if (!read) return std::unexpected(read.error());
      if (*read != "connect" && *read != "timeSamples" && *read != "spline") {
        return fail(what, fmt::format("unknown attribute suffix '.{}'", *read));
      }
      suffix = *read;
    }
    if (!keyword.empty() && suffix != "connect") return fail(name, fmt::format("'{}' can only edit connections", keyword));

    if (peek().is_punct('=')) {
      take();
      Result<void> read;
      if (suffix == "connect") {
        auto sources = path_items(anchor);
        if (!sources) return std::unexpected(sources.error());
        apply_list_edit(list_op_field<std::string>(path, "connectionPaths", "SdfPathListOp"), keyword, std::move(*sources));
      } else if (suffix == "timeSamples") {
        read = time_samples(path, type);
      } else if (suffix == "spline") {
        read = skip_braces();
      } else {
        auto node = value(1);
        if (!node) return std::unexpected(node.error());
        auto typed = typed_value(*node, type);
        if (!typed) return fail(typed.error());
        layer_.specs[path].fields["default"] = std::move(*typed);
      }
      if (!read) return read;
    } else if (!suffix.empty()) {
      return fail(peek(), fmt::format("expected '=', found {}", describe(peek())));
    }
    if (peek().is_punct('(')) return metadata(path, anchor);
    return {};
  }

  /// `{ 0: value, 1.5: value }`, kept as the number of samples.
  Result<void> time_samples(const std::string& path, const std::string& type) {
    if (auto open = expect_punct('{'); !open) return open;
    std::size_t count = 0;
    while (!peek().is_punct('}')) {
      const Token& time = peek();
      if (time.kind != TokenKind::Number) return fail(time, fmt::format("expected a sample time, found {}", describe(time)));
      take();
      if (auto colon = expect_punct(':'); !colon) return colon;
      auto node = value(1);
      if (!node) return std::unexpected(node.error());
      if (auto typed = typed_value(*node, type); !typed) return fail(typed.error());
      ++count;
      if (!peek().is_punct(',')) break;
      take();
    }
    if (auto closed = expect_punct('}'); !closed) return closed;
    layer_.specs[path].fields["timeSamples"] = Value{"timeSamples", TimeSamples{count}};
    return {};
  }

  /// Skips a balanced `{ ... }` block (splines are not read).
  Result<void> skip_braces() {
    const Token& open = peek();
    if (auto opened = expect_punct('{'); !opened) return opened;
    std::size_t depth = 1;
    while (depth > 0) {
      const Token& token = take();
      if (token.kind == TokenKind::End) return fail(open, "unbalanced '{'");
      if (token.is_punct('{')) ++depth;
      if (token.is_punct('}')) --depth;
    }
    return {};
  }
};

}  // namespace

std::expected<Layer, ParseError> parse_usda(std::string_view text, const std::string& file) {
  auto tokens = tokenize_usda(text, file);
  if (!tokens) return std::unexpected(tokens.error());
  return Parser(std::move(*tokens), file).run();
}

std::expected<Layer, ParseError> read_usda_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(ParseError{path.string(), 1, 1, "cannot read the file"});
  std::stringstream bytes;
  bytes << in.rdbuf();
  return parse_usda(bytes.str(), path.string());
}

}  // namespace usd
