#pragma once

// Layers opened for one stage, and layer stacks: a root layer with its sublayers,
// strongest first.

#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "usd/composition_error.hpp"
#include "usd/layer.hpp"
#include "usd/parse_error.hpp"

namespace usd {

struct LayerStack {
  /// The root layer's file; identifies the stack.
  std::string root;
  /// The root layer, then each sublayer's own stack in authored order (depth first).
  std::vector<const Layer*> layers;
};

/// Where an asset path written in the layer `anchor` points: relative paths (with or
/// without "./" or "../") are taken from the anchor's folder, absolute ones as they are.
std::filesystem::path anchor_asset_path(const std::string& asset_path, const std::string& anchor);

/// Opens each file once; layer stacks are built once per root file.
class LayerCache {
 public:
  /// Why a file did not give a layer.
  struct OpenFailure {
    bool unresolved = false;  // missing or not a regular file (else it did not parse)
    std::string what;
    /// Where the file stopped parsing, when it was read.
    ParseError parse_error;
  };

  /// The layer of a file (links followed), read on first use.
  std::expected<const Layer*, OpenFailure> layer(const std::filesystem::path& file);

  /// The stack rooted at an opened layer; errors of its sublayers are appended to `errors`.
  const LayerStack& stack(const Layer& root, std::vector<CompositionError>& errors);

 private:
  std::map<std::string, std::expected<std::unique_ptr<Layer>, OpenFailure>> layers_;
  std::map<std::string, std::unique_ptr<LayerStack>> stacks_;

  void add_sublayers(const Layer& root, LayerStack& stack, std::vector<CompositionError>& errors);
};

/// The canonical form of a file path when the file exists, else its lexically normal form.
std::string canonical_file(const std::filesystem::path& file);

}  // namespace usd
