#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "gpu_ext/extension.hpp"
#include "tarven_log/log.hpp"

namespace gpu_ext {

using namespace app_framework;

namespace {

/// The name of the step a failed export stopped at, as the logs print it.
const char* external_error_name(render::BufferExportError::Stage stage) {
  using Stage = render::BufferExportError::Stage;
  switch (stage) {
    case Stage::NoMemoryType:
    case Stage::Allocate: return "ExportMemCreationFailed";
    case Stage::GetFd: return "GetFdHandleFailed";
    default: return "UnsupportedsSystemPlatform";
  }
}

void log_failed_step(const render::BufferExportError& error) {
  using Stage = render::BufferExportError::Stage;
  switch (error.stage) {
    case Stage::Unsupported:
      TARVEN_LOG_ERROR("gpu_ext", "The device cannot export memory: {}", error.message());
      break;
    case Stage::CreateBuffer:
      TARVEN_LOG_ERROR("gpu_ext", "Vulkan buffer creation failed: VulkanBufferCreate({})",
                       error.result_text());
      break;
    case Stage::NoMemoryType:
    case Stage::Allocate:
      TARVEN_LOG_ERROR("gpu_ext", "{}", error.message());
      TARVEN_LOG_ERROR("gpu_ext", "alloc_device_memory error : {}", external_error_name(error.stage));
      break;
    case Stage::Bind:
      TARVEN_LOG_ERROR("gpu_ext", "vulkan bind buffer memory failed : {}", error.result_text());
      break;
    case Stage::GetFd:
      TARVEN_LOG_ERROR("gpu_ext", "{}", error.message());
      TARVEN_LOG_ERROR("gpu_ext", "export_handle error : {}", external_error_name(error.stage));
      break;
  }
}

}  // namespace

void build_export_gpu_resources(ecs::World& render) {
  render::RenderDevice* device = render::find_render_device(render);
  if (!device) {
    TARVEN_LOG_ERROR("gpu_ext", "The raw Vulkan objects are not available from get_raw: DeviceAsHalVulkan");
    return;
  }
  ExportData exported;
  GpuData gpu{device->instance(), device->physical_device(), device->device(), {}};
  for (const ExportBufferDesc& desc : render.resource<ExportDescriptor>().buffers) {
    auto buffer = render::Buffer::create_exportable(
        *device, {"Raw Vulkan Buffer", desc.size, render::BufferUsage::Storage | render::BufferUsage::CopyDst});
    auto fd = buffer ? (*buffer)->export_memory_fd() : std::unexpected(buffer.error());
    if (!fd) {
      log_failed_step(fd.error());
      // What was made so far goes with `exported` and `gpu`: the handles close their descriptors.
      TARVEN_LOG_ERROR("gpu_ext", "Error in [build_export_gpu_resources]: cannot export buffer.");
      return;
    }
    exported.add_buffer(*fd, desc);
    gpu.buffers.push_back(std::move(*buffer));
  }
  render.insert_resource(std::move(exported));
  render.insert_resource(std::move(gpu));
}

void free_export_gpu_resources(ecs::World& render) {
  if (auto exported = render.get_resource_mut<ExportData>()) (*exported)->buffers.clear();
  render.remove_resource<GpuData>();
}

void export_data(ecs::World& render) {
  render.resource<render::MainWorld>().world->insert_resource(render.resource<ExportData>());
}

}  // namespace gpu_ext
