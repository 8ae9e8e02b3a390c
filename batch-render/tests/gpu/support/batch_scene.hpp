#pragma once

// Batches for the batch-render GPU tests: the plug-ins, unlit marked meshes, frames until
// every pipeline the batch uses is compiled, and the outputs read back from the GPU.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <Eigen/Core>

#include "app_framework/app/app.hpp"
#include "app_framework/asset/handle.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "app_framework/render/buffer.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework/transform/transform.hpp"
#include "batch_render/plugin.hpp"

namespace batch_render_test {

/// Transform, PBR (no ambient light) and the batch-render plug-ins, on an app from make_app.
void add_batch_plugins(app_framework::app::App& app);

/// An unlit mesh of `color` at `pose`, marked for the batch with `marker`.
app_framework::ecs::Entity spawn_unlit(app_framework::app::App& app, app_framework::mesh::Mesh mesh,
                                       const Eigen::Vector3f& color, app_framework::transform::Transform pose,
                                       batch_render::BatchableMesh marker);

/// Read-back buffers for every output of the built batch, packed into from now on.
std::vector<std::shared_ptr<app_framework::render::Buffer>> read_back_buffers(app_framework::app::App& app);

/// Frames until every pipeline the batch uses is compiled, then two more, so that the
/// outputs were drawn and packed; false when that takes over a minute.
bool render_batch(app_framework::app::App& app);

/// The texels of an output image as stored on the GPU; empty while it has none.
std::vector<std::uint8_t> read_texels(app_framework::app::App& app,
                                      const app_framework::asset::Handle<app_framework::image::Image>& image);

template <class T>
std::vector<T> read(app_framework::app::App& app, const std::shared_ptr<app_framework::render::Buffer>& buffer) {
  namespace render = app_framework::render;
  const auto bytes = render::read_buffer(render::render_device(render::render_app(app).world()), buffer, 0, buffer->size());
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

}  // namespace batch_render_test
