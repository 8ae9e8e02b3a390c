/*
 * Hashes a CaptureTarget for use as a key in unordered containers, by folding the fields of the
 * held alternative and then the index of that alternative.
 */
#include "tarven_render/capture/capture_target.hpp"

#include <functional>

namespace tarven_render::capture {

namespace {

/// Boost's hash_combine step: seed ^ (h + 0x9e3779b9 + (seed << 6) + (seed >> 2)).
std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (std::hash<std::size_t>{}(value) + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

struct Fields {
  std::size_t operator()(const SceneCamera& t) const { return combine(combine(0, t.scene), t.camera); }
  std::size_t operator()(const SysCamera& t) const { return combine(0, t.camera_index); }
  std::size_t operator()(const BatchImage& t) const { return combine(0, t.index); }
  std::size_t operator()(const BatchBuffer& t) const { return combine(0, t.index); }
};

}  // namespace

std::size_t CaptureTargetHash::operator()(const CaptureTarget& target) const {
  // BatchImage{3} and BatchBuffer{3} give the same field hash; mixing in the differing variant
  // index is what tells them apart.
  return combine(std::visit(Fields{}, target), target.index());
}

}  // namespace tarven_render::capture
