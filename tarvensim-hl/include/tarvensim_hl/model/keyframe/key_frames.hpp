#pragma once

// The scene's keyframes, kept in file order and found by name.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "velkora_scene_descriptor/keyframe.hpp"

namespace tarvensim_hl::model::keyframe {

class KeyFrames final : public tarvensim_core::anyset::Storable<KeyFrames, tarvensim_core::plugin::Module> {
public:
  KeyFrames() = default;
  /// Indexes the named keyframes; of two with one name the later wins.
  explicit KeyFrames(std::vector<velkora_scene_descriptor::keyframe::Keyframe> keyframes);

  std::vector<velkora_scene_descriptor::keyframe::Keyframe> keyframes;
  std::map<std::string, std::uint64_t> name_to_index;
};

}  // namespace tarvensim_hl::model::keyframe

TARVEN_TYPE_NAME(tarvensim_hl::model::keyframe::KeyFrames, "tarvensim_hl::model::keyframe::KeyFrames");
