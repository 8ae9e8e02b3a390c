#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"
#include "gpu_ext/extension.hpp"
#include "tarven_log_testing/log_capture.hpp"

namespace gpu_ext {
namespace {

using namespace app_framework;

/// An Rgb and a LinearUnnormalizedDepth output of 64 × 64 tiles for 4 worlds.
const std::vector<ExportBufferDesc> two_outputs = {{12 * 128 * 128, 4, 64, 64, 3}, {4 * 128 * 128, 4, 64, 64, 1}};

void request(app::App& app, std::vector<ExportBufferDesc> buffers) {
  ecs::CommandQueue queue;
  ecs::Commands commands(app.world(), queue);
  commands.queue(BuildExportedBufferCmd{std::move(buffers)});
  queue.apply(app.world());
}

/// Reads `size` bytes of memory exported as `fd` through a device of its own, as another
/// API in the process would: the descriptor imported into a buffer, the memory mapped.
class Importer {
public:
  Importer() {
    render::RenderCreation creation;
    creation.application_name = "importer";
    creation.validation = true;
    auto made = render::RenderDevice::create(creation);
    if (!made) throw std::runtime_error(made.error().message());
    device_ = *made;
  }
  ~Importer() { EXPECT_TRUE(device_->take_validation_errors().empty()); }

  std::vector<std::byte> read(int fd, std::uint64_t size, std::uint64_t memory_size) {
    VkDevice vk = device_->device();
    VkExternalMemoryBufferCreateInfo external{};
    external.sType = VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO;
    external.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.pNext = &external;
    info.size = size;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    EXPECT_EQ(vkCreateBuffer(vk, &info, nullptr, &buffer), VK_SUCCESS);
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(vk, buffer, &requirements);
    const auto get_properties =
        reinterpret_cast<PFN_vkGetMemoryFdPropertiesKHR>(vkGetDeviceProcAddr(vk, "vkGetMemoryFdPropertiesKHR"));
    VkMemoryFdPropertiesKHR properties{};
    properties.sType = VK_STRUCTURE_TYPE_MEMORY_FD_PROPERTIES_KHR;
    EXPECT_EQ(get_properties(vk, VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT, fd, &properties), VK_SUCCESS);
    const auto type = device_->first_memory_type(requirements.memoryTypeBits & properties.memoryTypeBits,
                                                 VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
    EXPECT_TRUE(type);

    // A successful import owns the descriptor it is given.
    VkImportMemoryFdInfoKHR import{};
    import.sType = VK_STRUCTURE_TYPE_IMPORT_MEMORY_FD_INFO_KHR;
    import.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_OPAQUE_FD_BIT;
    import.fd = dup(fd);
    VkMemoryAllocateInfo allocation{};
    allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    allocation.pNext = &import;
    allocation.allocationSize = memory_size;
    allocation.memoryTypeIndex = type.value_or(0);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    EXPECT_EQ(vkAllocateMemory(vk, &allocation, nullptr, &memory), VK_SUCCESS);
    EXPECT_EQ(vkBindBufferMemory(vk, buffer, memory, 0), VK_SUCCESS);
    void* mapped = nullptr;
    EXPECT_EQ(vkMapMemory(vk, memory, 0, size, 0, &mapped), VK_SUCCESS);
    std::vector<std::byte> bytes(size);
    if (mapped) std::memcpy(bytes.data(), mapped, size);
    vkUnmapMemory(vk, memory);
    vkDestroyBuffer(vk, buffer, nullptr);
    vkFreeMemory(vk, memory, nullptr);
    return bytes;
  }

private:
  std::shared_ptr<render::RenderDevice> device_;
};

class BufferExportTest : public app_framework_testing::GpuTest {};

TEST_F(BufferExportTest, RequestedBuffersAreExportedOnceAsDescriptorsWithTheirTensorShapes) {
  auto& app = make_app();
  app.add_plugins(BufferExportPlugin{});
  request(app, two_outputs);
  app.update();
  app.update();

  const ExportData* exported = app.world().get_resource<ExportData>();
  ASSERT_NE(exported, nullptr) << "copied into the main world";
  ASSERT_EQ(exported->buffers.size(), 2u);
  EXPECT_EQ(exported->buffers[0].size, 196608u);
  EXPECT_EQ(exported->buffers[1].size, 65536u);
  EXPECT_EQ(exported->buffers[0].shape, DataShape(Nhwc{4, 64, 64, 3}));
  EXPECT_EQ(exported->buffers[1].shape, DataShape(Nhwc{4, 64, 64, 1}));
  for (const ExportBuffer& buffer : exported->buffers) {
    EXPECT_EQ(buffer.platform, Platform::Linux);
    const int fd = static_cast<int>(buffer.handle->raw_handle());
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  }
  ecs::World& render = render::render_app(app).world();
  ASSERT_TRUE(render.contains_resource<GpuData>());
  const auto& buffers = render.resource<GpuData>().buffers;
  ASSERT_EQ(buffers.size(), 2u);
  EXPECT_EQ(buffers[0]->label(), "Raw Vulkan Buffer");
  EXPECT_EQ(render.resource<ExportData>().buffers[0].handle, exported->buffers[0].handle);

  // A second request changes nothing.
  request(app, {{16, 1, 2, 2, 1}});
  app.update();
  EXPECT_EQ(app.world().resource<ExportDescriptor>().buffers.size(), 2u);
  EXPECT_EQ(render.resource<GpuData>().buffers[0], buffers[0]);
}

TEST_F(BufferExportTest, AnotherDeviceImportingTheDescriptorReadsWhatAGpuCopyWrote) {
  auto& app = make_app();
  app.add_plugins(BufferExportPlugin{});
  request(app, two_outputs);
  app.update();
  render::RenderDevice& gpu = device_of(app);
  const std::shared_ptr<render::Buffer> target =
      render::render_app(app).world().resource<GpuData>().buffers[1];

  std::vector<float> depths(65536 / sizeof(float));
  for (std::size_t i = 0; i < depths.size(); ++i) depths[i] = 0.25f * static_cast<float>(i);
  auto source = render::Buffer::create(gpu, {"depths", 65536, render::BufferUsage::CopySrc | render::BufferUsage::CopyDst});
  render::write_buffer(gpu, source, 0, std::as_bytes(std::span(depths)));
  render::CommandEncoder encoder(gpu, "copy into the export");
  encoder.copy_buffer_to_buffer(source, 0, target, 0, 65536);
  std::vector<render::CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.wait_for(gpu.submit(std::move(commands)));

  const int fd = static_cast<int>(render::render_app(app).world().resource<ExportData>().buffers[1].handle->raw_handle());
  Importer importer;
  const auto bytes = importer.read(fd, 65536, target->memory_size());
  std::vector<float> read(depths.size());
  std::memcpy(read.data(), bytes.data(), bytes.size());
  EXPECT_EQ(read, depths);
}

TEST_F(BufferExportTest, ReleasingTheExportClosesItsDescriptors) {
  auto& app = make_app();
  app.add_plugins(BufferExportPlugin{});
  request(app, two_outputs);
  app.update();
  app.update();
  ecs::World& render = render::render_app(app).world();
  std::vector<int> fds;
  for (const ExportBuffer& buffer : render.resource<ExportData>().buffers)
    fds.push_back(static_cast<int>(buffer.handle->raw_handle()));

  app.world().insert_resource(ClearParam{});
  app.update();
  EXPECT_FALSE(render.contains_resource<GpuData>());
  EXPECT_TRUE(render.resource<ExportData>().buffers.empty());
  for (int fd : fds) EXPECT_NE(fcntl(fd, F_GETFD), -1) << "the main world's copy still holds it";
  app.world().remove_resource<ExportData>();
  for (int fd : fds) EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "closed with its last holder";
}

TEST_F(BufferExportTest, WithoutExternalMemoryNothingIsExported) {
  tarven_log_testing::LogCapture log(spdlog::level::err);
  auto& app = make_app([](render::RenderCreation& creation) { creation.external_memory = false; });
  app.add_plugins(BufferExportPlugin{});
  request(app, two_outputs);
  app.update();
  app.update();
  EXPECT_NE(log.text().find("Error in [build_export_gpu_resources]: cannot export buffer."), std::string::npos)
      << log.text();
  EXPECT_FALSE(app.world().contains_resource<ExportData>());
  EXPECT_FALSE(render::render_app(app).world().contains_resource<ExportData>());
  EXPECT_FALSE(render::render_app(app).world().contains_resource<GpuData>());
}

}  // namespace
}  // namespace gpu_ext
