/*
 * Reads and writes the per-world size of a primitive geometry, exchanging only its first n
 * components with Python. Reading falls back to the model's size in a world without its own sizes;
 * writing goes through the geometry view, which reports for each world whether the value was
 * taken.
 */
#include "elements/geom/size_override.hpp"

#include <algorithm>
#include <atomic>

#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "elements/geom/geom.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements::geom {

using tarvensim_core::data::InstanceState;
using tarvensim_hl::model::collider::GeomSizes;

std::array<float, 3> effective_size(const tarvensim_hl::model::collider::GeometryView& view,
                                    const InstanceState& world) {
  // Once a world holds sizes, its table answers for this geometry too, so it needs an entry at the
  // geometry's index.
  if (const GeomSizes* sizes = world.try_get<GeomSizes>()) return sizes->sizes.at(view.index);
  return view.geom.geometry.size;
}

py::array_t<float> get_size_override_impl(const PyGeom& geom, binding_kit::SceneDataArg data, std::size_t n) {
  const auto& scene_data = geom.data_argument(data);
  const auto view = geom.view();
  return scene_data.build_array({n}, [&view, n](std::span<float> out, const InstanceState& world) {
    const std::array<float, 3> size = effective_size(view, world);
    std::copy_n(size.begin(), n, out.begin());
  });
}

void set_size_override_impl(const PyGeom& geom, binding_kit::SceneDataArg data, py::handle size, std::size_t n) {
  const auto& scene_data = geom.data_argument(data);
  const std::size_t item[] = {n};
  const binding_kit::ArrayArgument values = world_array(scene_data, size, "size", item, binding_kit::Broadcast::OneForAll);
  const auto view = geom.view();
  // Set by any world that took the value; read after the loop has joined.
  std::atomic<bool> applied = false;
  scene_data.write_rows(values.values(), n, values.per_world,
                        [&view, &applied, n](InstanceState& world, std::span<const float> row) {
                          // Components past n are written as 0: with n = 1 a row of 0.5 becomes
                          // (0.5, 0, 0).
                          std::array<float, 3> triple{0.0f, 0.0f, 0.0f};
                          std::copy_n(row.begin(), n, triple.begin());
                          if (view.set_size_override(world, triple)) applied.store(true, std::memory_order_relaxed);
                        });
  // The shared flag is only raised here, never cleared, so a change noted earlier survives a call
  // in which no world took its row.
  if (applied.load(std::memory_order_relaxed)) scene_data.changed->store(true, std::memory_order_release);
}

}  // namespace tarvensim_python::elements::geom
