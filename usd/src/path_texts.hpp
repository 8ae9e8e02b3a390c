#pragma once

// The texts of a stage's prim paths, laid end to end in blocks that never move. A child of
// the prim whose path ends the last block extends that text in place, so a chain of nested
// prims shares one text and takes memory linear in its depth; any other child copies its
// parent's path first (a prim beside a deep chain copies the chain's path).

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace usd {

class PathTexts {
 public:
  /// The path of the child prim `name` of the prim at `parent` ("/" for the pseudo-root),
  /// valid for the life of this object.
  std::string_view child(std::string_view parent, std::string_view name);

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };
  std::vector<Block> blocks_;

  /// Room for `size` more bytes at the end of the last block.
  Block& room_for(std::size_t size);
};

}  // namespace usd
