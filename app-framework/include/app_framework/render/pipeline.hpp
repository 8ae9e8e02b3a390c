#pragma once

// Compute and render pipelines, made from embedded shaders (shader_registry.hpp). Render
// pipelines draw with dynamic rendering; viewport and scissor are dynamic state.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include "app_framework/render/bind_group.hpp"
#include "app_framework/render/shader_registry.hpp"
#include "app_framework/render/texture.hpp"

namespace app_framework::render {

struct PipelineError {
  std::string text;
  const std::string& message() const { return text; }
};

struct PushConstantRange {
  std::uint32_t stages = 0;  ///< ShaderStages bits
  std::uint32_t size = 0;
};

struct PipelineLayoutDescriptor {
  std::vector<std::shared_ptr<BindGroupLayout>> bind_group_layouts;
  std::optional<PushConstantRange> push_constants = std::nullopt;
};

struct ComputePipelineDescriptor {
  std::string label;
  PipelineLayoutDescriptor layout;
  ShaderSource shader;
};

enum class VertexFormat { Float32, Float32x2, Float32x3, Float32x4, Uint32, Unorm8x4 };
enum class VertexStepMode { Vertex, Instance };
struct VertexAttribute {
  VertexFormat format = VertexFormat::Float32x3;
  std::uint32_t offset = 0;
  std::uint32_t shader_location = 0;
};
struct VertexBufferLayout {
  std::uint32_t array_stride = 0;
  VertexStepMode step_mode = VertexStepMode::Vertex;
  std::vector<VertexAttribute> attributes;
};

/// Alpha: c·a + d·(1 − a); PremultipliedAlpha: c + d·(1 − a); Additive: c + d;
/// Multiply: c·d + d·(1 − a).
enum class BlendMode { Replace, Alpha, PremultipliedAlpha, Additive, Multiply };
struct ColorTargetState {
  TextureFormat format = TextureFormat::Rgba8Unorm;
  BlendMode blend = BlendMode::Replace;
};

enum class PrimitiveTopology { TriangleList, TriangleStrip, LineList, LineStrip, PointList };
enum class CullMode { None, Front, Back };
struct PrimitiveState {
  PrimitiveTopology topology = PrimitiveTopology::TriangleList;
  CullMode cull_mode = CullMode::None;
  bool front_face_clockwise = false;
};

struct DepthStencilState {
  TextureFormat format = TextureFormat::Depth32Float;
  bool depth_write_enabled = true;
  CompareFunction depth_compare = CompareFunction::Less;
  /// A constant added to each fragment's depth, in units of the format's resolution.
  float depth_bias = 0.0f;
};

struct RenderPipelineDescriptor {
  std::string label;
  PipelineLayoutDescriptor layout;
  ShaderSource vertex;
  std::vector<VertexBufferLayout> vertex_buffers;
  std::optional<ShaderSource> fragment = std::nullopt;
  std::vector<ColorTargetState> targets;
  PrimitiveState primitive;
  std::optional<DepthStencilState> depth_stencil = std::nullopt;
};

class Pipeline {
public:
  /// Errors name the missing shader variant or the failed Vulkan call.
  static std::expected<std::shared_ptr<Pipeline>, PipelineError> create_compute(
      RenderDevice& device, const ComputePipelineDescriptor& descriptor, VkPipelineCache cache = VK_NULL_HANDLE);
  static std::expected<std::shared_ptr<Pipeline>, PipelineError> create_render(
      RenderDevice& device, const RenderPipelineDescriptor& descriptor, VkPipelineCache cache = VK_NULL_HANDLE);
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  VkPipeline handle() const { return pipeline_; }
  VkPipelineLayout layout() const { return layout_; }
  VkPipelineBindPoint bind_point() const { return bind_point_; }
  VkShaderStageFlags push_constant_stages() const { return push_constant_stages_; }

private:
  Pipeline() = default;
  std::expected<void, PipelineError> make_layout(const PipelineLayoutDescriptor& descriptor);
  std::shared_ptr<RenderDevice> device_;
  std::vector<std::shared_ptr<BindGroupLayout>> group_layouts_;
  VkPipelineLayout layout_ = VK_NULL_HANDLE;
  VkPipeline pipeline_ = VK_NULL_HANDLE;
  VkPipelineBindPoint bind_point_ = VK_PIPELINE_BIND_POINT_COMPUTE;
  VkShaderStageFlags push_constant_stages_ = 0;
};

}  // namespace app_framework::render
