#pragma once

// Exported GPU buffers. An embedding application queues BuildExportedBufferCmd with one
// ExportBufferDesc per buffer; the next frame the render world makes, once in the
// application's life, one device-local buffer per description whose memory is exported
// as an opaque file descriptor, and publishes them as ExportData (render and main world)
// and GpuData (render world: the buffers to copy into). ClearParam releases them.
//
// Render world:
//   PrepareAssets     gpu_ext::build_export_gpu_resources (once, with ExportDescriptor),
//                     gpu_ext::free_export_gpu_resources (once, with ClearParam)
//   ExtractSchedule   gpu_ext::export_data (ExportData copied to the main world when changed)

#include <cstdint>
#include <expected>
#include <memory>
#include <variant>
#include <vector>

#include <vulkan/vulkan.h>

#include "app_framework/app/app.hpp"
#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/render/buffer.hpp"
#include "gpu_ext/handle.hpp"
#include "tarven_utils/type_name.hpp"

namespace gpu_ext {

/// One requested buffer: its size in bytes and the tensor it holds.
struct ExportBufferDesc {
  std::uint64_t size = 0;
  std::uint32_t batch = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
};

/// The requested buffers (main world, extracted into the render world).
struct ExportDescriptor {
  std::vector<ExportBufferDesc> buffers;
};

/// The request to free the export resources.
struct ClearParam {};

/// Inserts ExportDescriptor; a second request is refused and the first one stays.
struct BuildExportedBufferCmd {
  std::vector<ExportBufferDesc> buffers;
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

struct Nchw {
  std::uint32_t n, c, h, w;
  bool operator==(const Nchw&) const = default;
};
struct Nhwc {
  std::uint32_t n, h, w, c;
  bool operator==(const Nhwc&) const = default;
};
using DataShape = std::variant<Nchw, Nhwc>;

enum class Platform : std::uint8_t { Unsupported = 0, Windows = 1, Linux = 2 };

/// One exported buffer as handed out; copies share the handle.
struct ExportBuffer {
  std::shared_ptr<BufferHandle> handle;
  std::uint64_t size = 0;
  DataShape shape;
  Platform platform = Platform::Unsupported;
};

enum class ExportError { InvalidIndex, UnsupportedSystemPlatform, Empty };

/// The exported buffers in description order (render world, copied to the main world).
struct ExportData {
  std::vector<ExportBuffer> buffers;

  /// Appends the buffer of `raw_handle` (now owned by its new handle): Nhwc(batch,
  /// height, width, channels) on Linux.
  void add_buffer(std::intptr_t raw_handle, const ExportBufferDesc& desc);
  /// Copies sharing the handles; Empty when there is none.
  std::expected<std::vector<ExportBuffer>, ExportError> get_all_buffers() const;
};

/// The render world's Vulkan objects and the framework buffers over the exported memory,
/// in description order: what copies go into.
struct GpuData {
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physical_device = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<app_framework::render::Buffer>> buffers;
};

void build_export_gpu_resources(app_framework::ecs::World& render);
void free_export_gpu_resources(app_framework::ecs::World& render);
void export_data(app_framework::ecs::World& render);

class BufferExportPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace gpu_ext

TARVEN_TYPE_NAME(gpu_ext::BuildExportedBufferCmd, "gpu_ext::BuildExportedBufferCmd");
TARVEN_TYPE_NAME(gpu_ext::BufferExportPlugin, "gpu_ext::BufferExportPlugin");
TARVEN_TYPE_NAME(gpu_ext::ExportDescriptor, "gpu_ext::ExportDescriptor");
TARVEN_TYPE_NAME(gpu_ext::ClearParam, "gpu_ext::ClearParam");
TARVEN_TYPE_NAME(gpu_ext::ExportData, "gpu_ext::ExportData");
TARVEN_TYPE_NAME(gpu_ext::GpuData, "gpu_ext::GpuData");
