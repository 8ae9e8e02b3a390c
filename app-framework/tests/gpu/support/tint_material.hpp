#pragma once
// The test material types' shared traits: one colour in a uniform, drawn by the tests' own
// tint shader. A test type derives its MaterialTraits from TintMaterialTraits and adds its
// alpha mode.

#include <span>
#include <vector>

#include "app_framework/pbr/material_plugin.hpp"
#include "app_framework/render/transfer.hpp"

namespace app_framework_test {

template <class Material>
struct TintMaterialTraits {
  static std::vector<app_framework::render::BindGroupLayoutEntry> layout_entries() {
    using namespace app_framework::render;
    return {{0, ShaderStages::Fragment, UniformBufferBinding{}}};
  }
  static std::expected<std::vector<app_framework::render::BindGroupEntry>, app_framework::render::PrepareAssetError>
  bind_group_entries(const Material& m, app_framework::ecs::World& world) {
    using namespace app_framework::render;
    RenderDevice& device = render_device(world);
    auto buffer = Buffer::create(device, {"tint", 16, BufferUsage::Uniform | BufferUsage::CopyDst});
    write_buffer(device, buffer, 0, std::as_bytes(std::span(&m.color, 1)));
    return std::vector<BindGroupEntry>{{0, BufferBinding{buffer}}};
  }
  static app_framework::render::ShaderSource fragment_shader() {
    return {"app_framework_tests/tint", "tint_fragment", {}};
  }
  static app_framework::render::ShaderSource prepass_fragment_shader() {
    return {"app_framework/pbr/prepass", "prepass_fragment", {}};
  }
  static app_framework::render::OpaqueRendererMethod opaque_render_method(const Material&) {
    return app_framework::render::OpaqueRendererMethod::Forward;
  }
  static app_framework::pbr::MaterialPipelineSettings pipeline_settings(const Material&) { return {}; }
};

}  // namespace app_framework_test
