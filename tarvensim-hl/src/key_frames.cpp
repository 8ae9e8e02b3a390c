/*
 * Stores the keyframes and indexes the named ones by position; a repeated name resolves to its
 * last frame, and unnamed frames get no entry.
 */
#include "tarvensim_hl/model/keyframe/key_frames.hpp"

namespace tarvensim_hl::model::keyframe {

KeyFrames::KeyFrames(std::vector<velkora_scene_descriptor::keyframe::Keyframe> frames)
    : keyframes(std::move(frames)) {
  for (std::uint64_t i = 0; i < keyframes.size(); ++i) {
    if (keyframes[i].name) name_to_index.insert_or_assign(*keyframes[i].name, i);
  }
}

}  // namespace tarvensim_hl::model::keyframe
