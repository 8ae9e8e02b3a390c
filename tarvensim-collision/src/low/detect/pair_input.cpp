#include "tarvensim_collision/low/detect/pair_input.hpp"

#include "velkora_profiler/custom_metrics.hpp"
#include "velkora_profiler/runtime_state.hpp"

namespace tarvensim_collision::low::detect {

namespace cs = phys_collision::shapes::shape;

bool trusts_features(const cs::Shape& a, const cs::Shape& b) {
  const auto plane_with = [](const cs::Shape& plane, const cs::Shape& other) {
    return plane.kind() == cs::ShapeKind::InfinitePlane &&
           (other.kind() == cs::ShapeKind::Cuboid || other.kind() == cs::ShapeKind::Sphere);
  };
  return plane_with(a, b) || plane_with(b, a);
}

bool has_tester(const cs::Shape& shape, const phys_collision::collision_tasks::batches::Batches& batches) {
  const auto* field = shape.get<cs::HeightField>();
  return field == nullptr || batches.plugins.contains(field->plugin_id);
}

DetectorScope::DetectorScope() : timing_(velkora_profiler::runtime_state::PROFILER().enabled) {
  if (timing_) start_ = std::chrono::steady_clock::now();
}

void DetectorScope::close() {
  if (!timing_ || !velkora_profiler::runtime_state::PROFILER().enabled) return;
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  velkora_profiler::custom_metrics::enable::get_metrics_cache().force_push(
      velkora_profiler::CustomMetric("collision_detector", static_cast<double>(micros)));
  timing_ = false;
}

}  // namespace tarvensim_collision::low::detect
