#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/world.hpp"
#include "gpu_ext/extension.hpp"

namespace gpu_ext {
namespace {

using app_framework::ecs::CommandQueue;
using app_framework::ecs::Commands;
using app_framework::ecs::World;

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

/// A fresh descriptor the test can watch (the read end of a pipe; the write end closed).
int watched_descriptor() {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
  close(ends[1]);
  return ends[0];
}

TEST(ExportData, BuffersAreTensorsInBatchRowsColumnsChannelsOrderOnLinux) {
  ExportData data;
  EXPECT_EQ(data.get_all_buffers().error(), ExportError::Empty);
  data.add_buffer(-1, {196608, 4, 64, 64, 3});
  data.add_buffer(-1, {65536, 4, 64, 64, 1});
  data.add_buffer(-1, {442368, 5, 64, 64, 3});
  const auto buffers = data.get_all_buffers();
  ASSERT_TRUE(buffers);
  ASSERT_EQ(buffers->size(), 3u);
  const ExportBuffer& rgb = (*buffers)[0];
  EXPECT_EQ(rgb.size, 196608u);
  EXPECT_EQ(rgb.shape, DataShape(Nhwc{4, 64, 64, 3}));
  EXPECT_EQ(rgb.platform, Platform::Linux);
  EXPECT_EQ((*buffers)[1].shape, DataShape(Nhwc{4, 64, 64, 1}));
  // Nine tiles in the buffer, five worlds in the tensor.
  EXPECT_EQ((*buffers)[2].shape, DataShape(Nhwc{5, 64, 64, 3}));
  EXPECT_EQ(rgb.handle, data.buffers[0].handle) << "copies share the handle";
}

TEST(ExportData, TheLastReleaseClosesAnUntransferredDescriptorExactlyOnce) {
  const int fd = watched_descriptor();
  std::vector<ExportBuffer> copies;
  {
    ExportData data;
    data.add_buffer(fd, {16, 1, 2, 2, 1});
    copies = *data.get_all_buffers();
  }
  EXPECT_TRUE(is_open(fd)) << "a copy still holds the handle";
  copies.clear();
  EXPECT_FALSE(is_open(fd));
  EXPECT_EQ(errno, EBADF);
}

TEST(ExportData, ATransferredDescriptorIsLeftToItsNewOwner) {
  const int fd = watched_descriptor();
  {
    ExportData data;
    data.add_buffer(fd, {16, 1, 2, 2, 1});
    data.buffers[0].handle->mark_ownership_transferred();
    EXPECT_TRUE(data.buffers[0].handle->ownership_transferred());
  }
  EXPECT_TRUE(is_open(fd));
  close(fd);
}

TEST(BuildExportedBufferCmd, ASecondRequestIsRefusedAndTheFirstStays) {
  World world;
  std::vector<std::pair<std::string, std::string>> errors;
  world.set_error_handler([&](std::string_view source, std::string_view message) {
    errors.emplace_back(source, message);
  });
  CommandQueue queue;
  Commands commands(world, queue);
  commands.queue(BuildExportedBufferCmd{{{196608, 4, 64, 64, 3}}});
  commands.queue(BuildExportedBufferCmd{{{65536, 4, 64, 64, 1}, {16, 1, 2, 2, 1}}});
  queue.apply(world);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, "gpu_ext::BuildExportedBufferCmd");
  EXPECT_EQ(errors[0].second, "Duplicate buffer creation detected. Operation ignored");
  const auto& kept = world.resource<ExportDescriptor>().buffers;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].size, 196608u);
}

}  // namespace
}  // namespace gpu_ext
