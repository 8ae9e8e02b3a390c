/*
 * Runs a squaring shader and plain buffer commands on the device and compares the bytes read back
 * with values worked out on the CPU. Data is written to a buffer, work is recorded in a command
 * encoder, the finished commands are submitted, and the results are read back. A pass lives in its
 * own block so that it is gone before the encoder is finished. Other tests cover refusals: a
 * missing shader variant comes back as an error value, while a bad copy or clear throws a Fault.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/render_device.hpp"
#include "app_framework/render/transfer.hpp"
#include "app_framework_testing/gpu_test.hpp"

namespace app_framework_test {

using app_framework_testing::GpuTest;

using namespace app_framework::render;

namespace {

// Integer division drops trailing bytes that do not fill a float. Copying avoids reading the byte
// storage through a float pointer.
std::vector<float> floats_of(const std::vector<std::byte>& bytes) {
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

}  // namespace

class Compute : public GpuTest {};

TEST_F(Compute, SquaresValuesAndDispatchesASecondPassFromArgumentsTheFirstWrote) {
  constexpr std::uint32_t count = 1000;
  std::vector<float> input(count);
  // The values run from -123.25 to about 246.4, so both signs are squared.
  for (std::uint32_t i = 0; i < count; ++i) input[i] = 0.37f * static_cast<float>(i) - 123.25f;
  const std::uint64_t bytes = count * sizeof(float);

  RenderDevice& gpu = device();
  // Storage is for the shader, CopyDst for filling a buffer and CopySrc for reading it back.
  const std::uint32_t storage = BufferUsage::Storage | BufferUsage::CopyDst | BufferUsage::CopySrc;
  auto values = Buffer::create(gpu, {"values", bytes, storage});
  auto squares = Buffer::create(gpu, {"squares", bytes, storage});
  auto fourth_powers = Buffer::create(gpu, {"fourth powers", bytes, storage});
  // Three 32-bit group counts, x, y and z, make the 12 bytes. Indirect usage is added because the
  // second dispatch takes its size from here.
  auto arguments = Buffer::create(gpu, {"arguments", 12, storage | BufferUsage::Indirect});
  // The layout demands a buffer at binding 2 in the second dispatch too. Binding the real
  // arguments there would let the shader write the very buffer that dispatch is sized from.
  auto unused_arguments = Buffer::create(gpu, {"unused arguments", 12, storage});
  write_buffer(gpu, values, 0, std::as_bytes(std::span(input)));

  auto layout = BindGroupLayout::create(
      gpu, "square",
      {{0, ShaderStages::Compute, StorageBufferBinding{.read_only = true}},
       {1, ShaderStages::Compute, StorageBufferBinding{}},
       {2, ShaderStages::Compute, StorageBufferBinding{}}});
  auto pipeline = Pipeline::create_compute(
      gpu, {"square", {{layout}, PushConstantRange{ShaderStages::Compute, 4}}, {"app_framework_tests/square", "square", {}}});
  ASSERT_TRUE(pipeline) << pipeline.error().message();
  auto first = BindGroup::create(gpu, "first", layout, {{0, BufferBinding{values}}, {1, BufferBinding{squares}}, {2, BufferBinding{arguments}}});
  auto second = BindGroup::create(gpu, "second", layout,
                                  {{0, BufferBinding{squares}}, {1, BufferBinding{fourth_powers}}, {2, BufferBinding{unused_arguments}}});

  CommandEncoder encoder(gpu, "square twice");
  {
    ComputePass pass = encoder.begin_compute_pass();
    pass.set_pipeline(*pipeline);
    pass.set_push_constants(0, std::as_bytes(std::span(&count, 1)));
    pass.set_bind_group(0, first);
    // Rounded up so that a last, partly filled group still runs: (1000 + 63) / 64 = 16, where
    // plain division would give 15 and leave out the last 40 values.
    pass.dispatch_workgroups((count + 63) / 64);
    // Only the bind group changes; pipeline and push constants stay set. The squares written by
    // the first dispatch are now the input, so its writes must be visible before the second one
    // reads them.
    pass.set_bind_group(0, second);
    pass.dispatch_workgroups_indirect(arguments, 0);
  }
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.submit(std::move(commands));

  const std::vector<float> squared = floats_of(read_buffer(gpu, squares, 0, bytes));
  const std::vector<float> fourth = floats_of(read_buffer(gpu, fourth_powers, 0, bytes));
  const std::vector<std::byte> groups = read_buffer(gpu, arguments, 0, 12);
  std::uint32_t dispatched[3];
  std::memcpy(dispatched, groups.data(), 12);
  // The shader wrote the same 16 groups that the CPU computed for the first dispatch, which lets
  // the second one cover all 1000 values.
  EXPECT_EQ(dispatched[0], 16u);
  EXPECT_EQ(dispatched[1], 1u);
  EXPECT_EQ(dispatched[2], 1u);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Exact comparison works because each result is a single float multiplication, and the fourth
    // power is built from the already rounded square, just as the second dispatch does it.
    const float square = input[i] * input[i];
    ASSERT_EQ(squared[i], square) << "at " << i;
    ASSERT_EQ(fourth[i], square * square) << "at " << i;
  }
}

TEST_F(Compute, BooleanAndIntegerSpecialisationConstantsSetCodePathAndCountsWithoutAnotherVariant) {
  constexpr std::uint32_t count = 3;
  const float input[count] = {1.5f, -2.0f, 3.0f};
  // One set of constants, each given as an id and a value, with the results they must produce.
  // Constant 0 negates and constant 1 scales the square: 1.5 gives 2.25, with scale 7 it gives
  // 15.75, and negated with scale 70000 it gives -157500.
  struct Case {
    const char* name;
    std::vector<BoolConstant> bools;
    std::vector<UintConstant> uints;
    std::vector<float> expected;
  };
  // A scale above 2^16 catches a constant passed in fewer than 32 bits.
  const Case cases[] = {
      {"defaults", {}, {}, {2.25f, 4.0f, 9.0f}},
      {"negated", {{0, true}}, {}, {-2.25f, -4.0f, -9.0f}},
      {"scaled", {}, {{1, 7}}, {15.75f, 28.0f, 63.0f}},
      {"both", {{0, true}}, {{1, 70000}}, {-157500.0f, -280000.0f, -630000.0f}},
  };
  RenderDevice& gpu = device();
  const std::uint32_t storage = BufferUsage::Storage | BufferUsage::CopyDst | BufferUsage::CopySrc;
  auto values = Buffer::create(gpu, {"values", sizeof(input), storage});
  // Bound only because the layout asks for it; nothing is dispatched from it, so it has no
  // Indirect usage.
  auto arguments = Buffer::create(gpu, {"arguments", 12, storage});
  write_buffer(gpu, values, 0, std::as_bytes(std::span(input)));
  auto layout = BindGroupLayout::create(
      gpu, "square",
      {{0, ShaderStages::Compute, StorageBufferBinding{.read_only = true}},
       {1, ShaderStages::Compute, StorageBufferBinding{}},
       {2, ShaderStages::Compute, StorageBufferBinding{}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh buffer for each case keeps the results of the case before from passing as this
    // one's.
    auto results = Buffer::create(gpu, {"results", sizeof(input), storage});
    // The list of defs stays empty in every case, so all of them ask for the same built variant
    // and differ only in their constants.
    ShaderSource shader{"app_framework_tests/square", "square", {}, c.bools, c.uints};
    auto pipeline = Pipeline::create_compute(gpu, {c.name, {{layout}, PushConstantRange{ShaderStages::Compute, 4}}, shader});
    ASSERT_TRUE(pipeline) << pipeline.error().message();
    CommandEncoder encoder(gpu, c.name);
    {
      ComputePass pass = encoder.begin_compute_pass();
      pass.set_pipeline(*pipeline);
      pass.set_push_constants(0, std::as_bytes(std::span(&count, 1)));
      pass.set_bind_group(0, BindGroup::create(gpu, c.name, layout,
                                               {{0, BufferBinding{values}}, {1, BufferBinding{results}}, {2, BufferBinding{arguments}}}));
      // One group is enough: the first test counts 64 values to a group, and there are three here.
      pass.dispatch_workgroups(1);
    }
    std::vector<CommandBuffer> commands;
    commands.push_back(encoder.finish());
    gpu.submit(std::move(commands));
    EXPECT_EQ(floats_of(read_buffer(gpu, results, 0, sizeof(input))), c.expected);
  }
}

TEST_F(Compute, APipelineAskingForAVariantNotBuiltNamesModuleEntryAndDefs) {
  auto layout = BindGroupLayout::create(device(), "empty", {});
  // The defs are passed as WIDE, LANES=8 but expected back as LANES=8,WIDE, so the message lists
  // them sorted and not in the caller's order.
  auto pipeline = Pipeline::create_compute(
      device(), {"missing", {{layout}, {}}, {"app_framework_tests/square", "square", {"WIDE", "LANES=8"}}});
  ASSERT_FALSE(pipeline);
  EXPECT_EQ(pipeline.error().message(),
            "No shader variant was built for module \"app_framework_tests/square\", entry \"square\", defs [LANES=8,WIDE]");
}

}  // namespace app_framework_test

namespace app_framework_test {

TEST_F(Compute, CopiesRefuseBuffersNotMadeForThemAndRangesPastTheirEnd) {
  using namespace app_framework::render;
  // With Uniform usage alone this buffer is refused on either side of a copy.
  auto uniform = Buffer::create(device(), {"uniform only", 64, BufferUsage::Uniform});
  auto target = Buffer::create(device(), {"target", 64, BufferUsage::CopyDst});
  auto source = Buffer::create(device(), {"source", 64, BufferUsage::CopySrc});
  CommandEncoder encoder(device(), "refused copies");
  // Turns a call into the text of its fault. A call that does not throw yields "no fault", which
  // then shows up as an ordinary mismatch.
  const auto message = [](auto&& call) {
    try {
      call();
    } catch (const tarven_utils::Fault& fault) {
      return fault.message();
    }
    return std::string("no fault");
  };
  EXPECT_EQ(message([&] { encoder.copy_buffer_to_buffer(uniform, 0, target, 0, 16); }),
            "Buffer \"uniform only\" was not made to be copied from");
  EXPECT_EQ(message([&] { encoder.copy_buffer_to_buffer(source, 0, uniform, 0, 16); }),
            "Buffer \"uniform only\" was not made to be copied into");
  // Both buffers have the right usage here, so only the range can be at fault: 60 + 8 = 68 exceeds
  // the 64 bytes of the source.
  EXPECT_EQ(message([&] { encoder.copy_buffer_to_buffer(source, 60, target, 0, 8); }),
            "Copy of 8 bytes from \"source\"+60 to \"target\"+0 reaches past a buffer");
  // Nothing was recorded: the encoder still finishes and runs cleanly.
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  device().submit(std::move(commands));
}

TEST_F(Compute, ClearingABufferZeroesOnlyItsRange) {
  RenderDevice& gpu = device();
  auto buffer = Buffer::create(gpu, {"cleared", 32, BufferUsage::CopyDst | BufferUsage::CopySrc});
  std::vector<std::uint32_t> ones(8, 0xffffffffu);
  write_buffer(gpu, buffer, 0, std::as_bytes(std::span(ones)));
  CommandEncoder encoder(gpu, "clear");
  // Offset 8 and size 16 cover bytes 8 to 23, which are words 2 to 5 of the eight.
  encoder.clear_buffer(buffer, 8, 16);
  // The range would end at byte 34 of a 32-byte buffer. The refusal must leave the clear recorded
  // above intact.
  EXPECT_THROW(encoder.clear_buffer(buffer, 30, 4), tarven_utils::Fault);
  std::vector<CommandBuffer> commands;
  commands.push_back(encoder.finish());
  gpu.submit(std::move(commands));
  std::vector<std::uint32_t> read(8);
  // The bytes returned by read_buffer are a temporary that lives to the end of the statement, long
  // enough for the copy.
  std::memcpy(read.data(), read_buffer(gpu, buffer, 0, 32).data(), 32);
  EXPECT_EQ(read, (std::vector<std::uint32_t>{~0u, ~0u, 0, 0, 0, 0, ~0u, ~0u}));
}

}  // namespace app_framework_test
