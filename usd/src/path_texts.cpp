#include "path_texts.hpp"

#include <algorithm>

namespace usd {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

}  // namespace

PathTexts::Block& PathTexts::room_for(std::size_t size) {
  if (blocks_.empty() || blocks_.back().size + size > blocks_.back().capacity) {
    // Twice what is asked, so that a chain that outgrows its block is copied a number of
    // times logarithmic, not linear, in its length.
    std::size_t capacity = std::max(kBlockBytes, 2 * size);
    blocks_.push_back(Block{std::make_unique<char[]>(capacity), 0, capacity});
  }
  return blocks_.back();
}

std::string_view PathTexts::child(std::string_view parent, std::string_view name) {
  if (parent == "/") parent = {};
  std::size_t added = 1 + name.size();
  if (!blocks_.empty() && !parent.empty()) {
    Block& last = blocks_.back();
    bool ends_last = parent.data() + parent.size() == last.bytes.get() + last.size;
    if (ends_last && last.size + added <= last.capacity) {
      char* end = last.bytes.get() + last.size;
      end[0] = '/';
      std::copy(name.begin(), name.end(), end + 1);
      last.size += added;
      return {parent.data(), parent.size() + added};
    }
  }
  Block& block = room_for(parent.size() + added);
  char* start = block.bytes.get() + block.size;
  char* end = std::copy(parent.begin(), parent.end(), start);
  *end++ = '/';
  std::copy(name.begin(), name.end(), end);
  block.size += parent.size() + added;
  return {start, parent.size() + added};
}

}  // namespace usd
