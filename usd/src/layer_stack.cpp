#include "usd/layer_stack.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "tarven_utils/text.hpp"
#include "usd/usdc_reader.hpp"

namespace usd {

namespace fs = std::filesystem;
using tarven_utils::text::debug;

std::filesystem::path anchor_asset_path(const std::string& asset_path, const std::string& anchor) {
  fs::path path(asset_path);
  if (path.is_absolute()) return path.lexically_normal();
  return (fs::path(anchor).parent_path() / path).lexically_normal();
}

std::string canonical_file(const fs::path& file) {
  std::error_code error;
  fs::path canonical = fs::canonical(file, error);
  return error ? file.lexically_normal().string() : canonical.string();
}

std::expected<const Layer*, LayerCache::OpenFailure> LayerCache::layer(const fs::path& file) {
  std::string key = canonical_file(file);
  auto found = layers_.find(key);
  if (found == layers_.end()) {
    std::error_code error;
    std::expected<std::unique_ptr<Layer>, OpenFailure> opened;
    if (!fs::is_regular_file(key, error)) {
      opened = std::unexpected(OpenFailure{true, fmt::format("{} is not a regular file", key), {}});
    } else if (auto read = read_layer_file(key)) {
      opened = std::make_unique<Layer>(std::move(*read));
    } else {
      opened = std::unexpected(OpenFailure{false, read.error().message(), read.error()});
    }
    found = layers_.emplace(key, std::move(opened)).first;
  }
  if (!found->second) return std::unexpected(found->second.error());
  return found->second->get();
}

const LayerStack& LayerCache::stack(const Layer& root, std::vector<CompositionError>& errors) {
  auto found = stacks_.find(root.identifier);
  if (found != stacks_.end()) return *found->second;
  auto stack = std::make_unique<LayerStack>();
  stack->root = root.identifier;
  add_sublayers(root, *stack, errors);
  return *stacks_.emplace(root.identifier, std::move(stack)).first->second;
}

void LayerCache::add_sublayers(const Layer& root, LayerStack& stack, std::vector<CompositionError>& errors) {
  // Each layer, then its sublayers in order and theirs before the next, strongest first.
  // The layers whose sublayers are being added wait on an explicit stack, which is also
  // the chain a cycle would close.
  struct Open {
    const Layer* layer;
    const std::vector<std::string>* sublayers;
    std::size_t next = 0;
  };
  std::vector<Open> chain;
  auto enter = [&](const Layer& layer) {
    stack.layers.push_back(&layer);
    const Spec* pseudo_root = layer.spec("/");
    const Value* sublayers = pseudo_root ? pseudo_root->field("subLayers") : nullptr;
    chain.push_back({&layer, sublayers ? sublayers->get<std::vector<std::string>>() : nullptr});
  };
  enter(root);
  while (!chain.empty()) {
    Open& top = chain.back();
    if (!top.sublayers || top.next == top.sublayers->size()) {
      chain.pop_back();
      continue;
    }
    const Layer& layer = *top.layer;
    const std::string& asset = (*top.sublayers)[top.next++];
    fs::path file = anchor_asset_path(asset, layer.identifier);
    std::string key = canonical_file(file);
    if (std::any_of(chain.begin(), chain.end(), [&](const Open& open) { return open.layer->identifier == key; })) {
      errors.push_back(
          {CompositionErrorKind::SublayerCycle,
           fmt::format("sublayer @{}@ of @{}@ includes a layer that includes it", asset, layer.identifier),
           fmt::format("SublayerCycle {{ layer: {}, sublayer: {} }}", debug(layer.identifier), debug(key))});
      continue;
    }
    auto opened = this->layer(file);
    if (!opened) {
      CompositionErrorKind kind = opened.error().unresolved ? CompositionErrorKind::UnresolvedSublayer
                                                            : CompositionErrorKind::MalformedSublayer;
      errors.push_back(
          {kind, fmt::format("could not open sublayer @{}@ of @{}@: {}", asset, layer.identifier, opened.error().what),
           fmt::format("{} {{ layer: {}, sublayer: {} }}", kind_name(kind), debug(layer.identifier), debug(key))});
      continue;
    }
    enter(**opened);
  }
}

}  // namespace usd
