#include "support/tile_text.hpp"

#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace tiles_testing {

using namespace app_framework::tiles;

namespace {

class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  TileId tile(Tiles<std::string>& tiles) {
    skip_spaces();
    const bool hidden = take('~');
    TileId id{};
    if (at_container()) {
      id = container(tiles);
    } else {
      std::string name;
      while (pos_ < text_.size() && (std::islower(static_cast<unsigned char>(text_[pos_])) ||
                                     std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
        name += text_[pos_++];
      if (name.empty()) fail("a pane name or a container");
      id = tiles.insert_pane(name);
    }
    if (hidden) tiles.set_visible(id, false);
    return id;
  }

  void finish() {
    skip_spaces();
    if (pos_ != text_.size()) fail("the end");
  }

private:
  bool at_container() const {
    return pos_ + 1 < text_.size() && std::string_view("THVG").find(text_[pos_]) != std::string_view::npos &&
           text_[pos_ + 1] == '[';
  }

  TileId container(Tiles<std::string>& tiles) {
    const char kind = text_[pos_];
    pos_ += 2;
    std::vector<TileId> children;
    std::optional<TileId> active;
    std::map<TileId, float> shares;
    skip_spaces();
    while (!take(']')) {
      if (!children.empty() && !take(',')) fail("',' or ']'");
      skip_spaces();
      const bool is_active = take('*');
      const TileId child = tile(tiles);
      if (is_active) active = child;
      if (take(':')) shares[child] = number();
      children.push_back(child);
      skip_spaces();
    }
    Container made = Container::tabs({});
    if (kind == 'T') {
      made = Container::tabs(children);
      if (active) made.set_active(*active);
    } else if (kind == 'G') {
      made = Container::grid(children);
    } else {
      Linear linear{kind == 'H' ? LinearDirection::Horizontal : LinearDirection::Vertical, children, shares};
      made = Container(linear);
    }
    return tiles.insert_container(made);
  }

  float number() {
    float value = 0;
    const auto [end, error] = std::from_chars(text_.data() + pos_, text_.data() + text_.size(), value);
    if (error != std::errc{}) fail("a share");
    pos_ = static_cast<std::size_t>(end - text_.data());
    return value;
  }

  bool take(char c) {
    skip_spaces();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void skip_spaces() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  [[noreturn]] void fail(std::string_view wanted) const {
    throw tarven_utils::Fault(fmt::format("tile text: expected {} at {} of \"{}\"", wanted, pos_, text_));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

NamedTree parse_tree(std::string_view text, std::string id) {
  Tiles<std::string> tiles;
  Parser parser(text);
  const TileId root = parser.tile(tiles);
  parser.finish();
  return NamedTree(std::move(id), std::move(tiles), root);
}

std::string tile_text(const NamedTree& tree, TileId tile) {
  const Tiles<std::string>& tiles = tree.tiles;
  std::string text = tiles.is_visible(tile) ? "" : "~";
  if (const std::string* pane = tiles.get_pane(tile)) return text + *pane;
  const Container* container = tiles.get_container(tile);
  if (!container) return text + to_string(tile) + "?";
  constexpr std::string_view letters = "THVG";
  text += letters[static_cast<std::size_t>(container->kind())];
  text += '[';
  const std::vector<TileId> children = container->children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i > 0) text += ", ";
    if (const Tabs* tabs = container->as_tabs(); tabs && i > 0 && tabs->active == children[i]) text += '*';
    text += tile_text(tree, children[i]);
    if (const Linear* linear = container->as_linear(); linear && linear->shares.contains(children[i]))
      text += fmt::format(":{}", linear->shares.at(children[i]));
  }
  return text + ']';
}

std::string tree_text(const NamedTree& tree) {
  const std::optional<TileId> root = tree.root_tile();
  return root ? tile_text(tree, *root) : "";
}

TileId pane_tile(const NamedTree& tree, std::string_view name) {
  for (const auto& [id, tile] : tree.tiles)
    if (const std::string* pane = std::get_if<0>(&tile); pane && *pane == name) return id;
  throw tarven_utils::Fault(fmt::format("no pane named {}", name));
}

}  // namespace tiles_testing
