/*
 * Covers buffers whose memory can be handed out as file descriptors: they take part in copies like
 * others, each export yields its own descriptor, and a device made without external memory refuses
 * to create them. Creation and export report failure through their return values, so these are
 * checked before use.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "app_framework/render/buffer.hpp"
#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"

namespace app_framework_test {

using app_framework_testing::GpuTest;
using namespace app_framework::render;

class ExportableBufferTest : public GpuTest {};

TEST_F(ExportableBufferTest, CopiesReachAnExportableBufferLikeAnyOther) {
  RenderDevice& gpu = device();
  auto exported = Buffer::create_exportable(gpu, {"exported", 64, BufferUsage::Storage | BufferUsage::CopyDst |
                                                                       BufferUsage::CopySrc});
  ASSERT_TRUE(exported) << exported.error().message();
  EXPECT_TRUE((*exported)->exportable());
  // The allocation may be larger than the 64 bytes asked for, so only a lower bound holds.
  EXPECT_GE((*exported)->memory_size(), 64u);

  auto source = Buffer::create(gpu, {"source", 64, BufferUsage::CopySrc | BufferUsage::CopyDst});
  std::vector<std::uint32_t> words(16);
  for (std::uint32_t i = 0; i < words.size(); ++i) words[i] = 1000 + i;
  write_buffer(gpu, source, 0, std::as_bytes(std::span(words)));
  CommandEncoder encoder(gpu, "copy into the exported buffer");
  encoder.copy_buffer_to_buffer(source, 0, *exported, 0, 64);
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  // Waits for the copy to finish before the buffer is read.
  gpu.wait_for(gpu.submit(std::move(commands)));

  const auto bytes = read_buffer(gpu, *exported, 0, 64);
  std::vector<std::uint32_t> read(16);
  std::memcpy(read.data(), bytes.data(), 64);
  EXPECT_EQ(read, words);
}

TEST_F(ExportableBufferTest, EveryExportIsANewDescriptorClosedOnExec) {
  auto exported = Buffer::create_exportable(device(), {"exported", 256, BufferUsage::Storage});
  ASSERT_TRUE(exported) << exported.error().message();
  const auto first = (*exported)->export_memory_fd();
  const auto second = (*exported)->export_memory_fd();
  ASSERT_TRUE(first && second);
  EXPECT_GE(*first, 0);
  // Two exports of the same memory must not share a descriptor, because the caller owns each and
  // closes it separately; with a shared one, the second close below would fail.
  EXPECT_NE(*first, *second);
  for (int fd : {*first, *second}) {
    // The flag keeps the descriptor from leaking into a program started with exec.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(close(fd), 0);
  }
}

TEST_F(ExportableBufferTest, ADeviceWithoutTheExtensionRefusesToExport) {
  RenderCreation creation;
  creation.validation = true;
  // A separate device is made because the setting is fixed at creation and the fixture's device is
  // able to export.
  creation.external_memory = false;
  auto made = RenderDevice::create(creation);
  ASSERT_TRUE(made) << made.error().message();
  EXPECT_FALSE((*made)->has_external_memory_fd());
  const auto exported = Buffer::create_exportable(**made, {"exported", 64, BufferUsage::Storage});
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().stage, BufferExportError::Stage::Unsupported);
  EXPECT_EQ(exported.error().message(), "the device cannot export memory (no VK_KHR_external_memory_fd)");
  // The refusal has to come before any Vulkan call that the validation layer would object to.
  EXPECT_TRUE((*made)->take_validation_errors().empty());
}

}  // namespace app_framework_test
