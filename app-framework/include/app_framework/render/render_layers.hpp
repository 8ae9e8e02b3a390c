#pragma once

// Render layers: a growable bit set on cameras, meshes and lights. A camera sees an
// entity when their sets share a layer; an entity without the component is on layer 0.
// An empty set (a GUI camera's) shares no layer with anything.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tarven_utils/type_name.hpp"

namespace app_framework::render {

class RenderLayers {
public:
  /// Layer 0 only.
  RenderLayers() : words_{1} {}
  static RenderLayers layer(std::size_t n) { return none().with(n); }
  static RenderLayers from_layers(std::initializer_list<std::size_t> layers);
  static RenderLayers none() {
    RenderLayers layers;
    layers.words_.clear();
    return layers;
  }

  RenderLayers with(std::size_t n) const;
  RenderLayers without(std::size_t n) const;
  bool contains(std::size_t n) const;
  bool intersects(const RenderLayers& other) const;
  /// The layers in increasing order.
  std::vector<std::size_t> layers() const;
  bool operator==(const RenderLayers& other) const;

private:
  void trim();
  std::vector<std::uint64_t> words_;  // no trailing zero words
};

}  // namespace app_framework::render

TARVEN_TYPE_NAME(app_framework::render::RenderLayers, "app_framework::render::RenderLayers");
