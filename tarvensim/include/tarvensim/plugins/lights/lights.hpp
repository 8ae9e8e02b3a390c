#pragma once

// The scene's lights, as renderers read them from a compiled model.

#include <cstdint>
#include <optional>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "velkora_scene_descriptor/visuals/light.hpp"

namespace tarvensim_hl::model::visual {

/// A scene light with the link it hangs on; its pose stays relative to that link
/// (to the world when `link` is absent) and its tracking mode is kept as written.
struct Light {
  /// User link index of the parent link.
  std::optional<std::uint64_t> link;
  velkora_scene_descriptor::visuals::Light light;
};

/// Every light of the scene: the world's lights first, in scene order, then the
/// lights of each link, links in user link order.
class Lights final : public tarvensim_core::anyset::Storable<Lights, tarvensim_core::plugin::Module> {
public:
  Lights() = default;
  explicit Lights(std::vector<Light> lights) : lights(std::move(lights)) {}

  std::vector<Light> lights;
};

}  // namespace tarvensim_hl::model::visual

TARVEN_TYPE_NAME(tarvensim_hl::model::visual::Lights, "tarvensim_hl::model::visual::Lights");
