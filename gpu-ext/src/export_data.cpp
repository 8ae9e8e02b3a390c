#include "app_framework/ecs/world.hpp"
#include "gpu_ext/extension.hpp"

namespace gpu_ext {

app_framework::ecs::CommandResult BuildExportedBufferCmd::apply(app_framework::ecs::World& world) {
  if (world.contains_resource<ExportDescriptor>())
    return std::unexpected(std::string("Duplicate buffer creation detected. Operation ignored"));
  world.insert_resource(ExportDescriptor{std::move(buffers)});
  return {};
}

void ExportData::add_buffer(std::intptr_t raw_handle, const ExportBufferDesc& desc) {
  buffers.push_back({std::make_shared<BufferHandle>(raw_handle), desc.size,
                     Nhwc{desc.batch, desc.height, desc.width, desc.channels}, Platform::Linux});
}

std::expected<std::vector<ExportBuffer>, ExportError> ExportData::get_all_buffers() const {
  if (buffers.empty()) return std::unexpected(ExportError::Empty);
  return buffers;
}

}  // namespace gpu_ext
