#include "app_framework/render/render_layers.hpp"

#include <algorithm>
#include <bit>

namespace app_framework::render {

RenderLayers RenderLayers::from_layers(std::initializer_list<std::size_t> layers) {
  RenderLayers out = none();
  for (std::size_t n : layers) out = out.with(n);
  return out;
}

RenderLayers RenderLayers::with(std::size_t n) const {
  RenderLayers out = *this;
  if (out.words_.size() <= n / 64) out.words_.resize(n / 64 + 1, 0);
  out.words_[n / 64] |= std::uint64_t{1} << (n % 64);
  return out;
}

RenderLayers RenderLayers::without(std::size_t n) const {
  RenderLayers out = *this;
  if (n / 64 < out.words_.size()) out.words_[n / 64] &= ~(std::uint64_t{1} << (n % 64));
  out.trim();
  return out;
}

bool RenderLayers::contains(std::size_t n) const {
  return n / 64 < words_.size() && ((words_[n / 64] >> (n % 64)) & 1u);
}

bool RenderLayers::intersects(const RenderLayers& other) const {
  const std::size_t n = std::min(words_.size(), other.words_.size());
  for (std::size_t i = 0; i < n; ++i)
    if (words_[i] & other.words_[i]) return true;
  return false;
}

std::vector<std::size_t> RenderLayers::layers() const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < words_.size(); ++i)
    for (std::uint64_t w = words_[i]; w; w &= w - 1) out.push_back(i * 64 + static_cast<std::size_t>(std::countr_zero(w)));
  return out;
}

bool RenderLayers::operator==(const RenderLayers& other) const { return words_ == other.words_; }

void RenderLayers::trim() {
  while (!words_.empty() && words_.back() == 0) words_.pop_back();
}

}  // namespace app_framework::render
