#include <fmt/format.h>

#include "tarven_utils/text.hpp"
#include "usd/path.hpp"
#include "usda_parser.hpp"

namespace usd {

using tarven_utils::text::debug_excerpt;

using Kind = SyntaxNode::Kind;

Result<SyntaxNode> UsdaParser::value(std::size_t depth) {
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

Result<SyntaxNode> UsdaParser::dictionary(std::size_t depth) {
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

Result<std::string> UsdaParser::absolute_path(const Token& token, const std::string& anchor) {
  auto path = make_absolute(token.text, anchor);
  if (!path || token.text.empty()) return fail(token, fmt::format("invalid path <{}>", debug_excerpt(token.text, "")));
  return *path;
}

Result<std::vector<std::string>> UsdaParser::path_items(PathTable::Id owner) {
  const std::string& anchor = anchor_of(owner);
  return items<std::string>([&]() -> Result<std::string> {
    if (peek().kind != TokenKind::Path) return fail(peek(), fmt::format("expected a path, found {}", describe(peek())));
    return absolute_path(take(), anchor);
  });
}

Result<std::vector<std::string>> UsdaParser::string_items() {
  return items<std::string>([&]() -> Result<std::string> {
    if (peek().kind != TokenKind::String)
      return fail(peek(), fmt::format("expected a string, found {}", describe(peek())));
    return take().text;
  });
}

Result<LayerOffset> UsdaParser::layer_offset() {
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

Result<std::vector<CompositionArc>> UsdaParser::arc_items(PathTable::Id owner) {
  const std::string& anchor = anchor_of(owner);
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

}  // namespace usd
