// The value layout of a sensor model, the batch stage rule and the lookup by name.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_sensors/builtin/low/joint.hpp"
#include "tarvensim_sensors/builtin/low/touch.hpp"
#include "tarvensim_sensors/low/data/sensor_data.hpp"
#include "tarvensim_sensors/low/model/sensor_model.hpp"
#include "tarvensim_sensors/model/apparent_sensor_model.hpp"

namespace {

using tarvensim_sensors::builtin::low::JointSensorBatch;
using tarvensim_sensors::builtin::low::TouchSensorBatch;
using tarvensim_sensors::low::model::SensorComputeContext;
using tarvensim_sensors::low::model::SensorComputeFlags;
using tarvensim_sensors::low::model::SensorModel;
using tarvensim_sensors::low::model::SensorStage;

/// A batch of `counts`-valued sensors asking for `flags`.
struct Counted {
  // Number of values this sensor contributes; the tests pick it freely to shape a layout.
  std::uint64_t count = 0;
};
// Lets a test choose both inputs of the model's bookkeeping, the value counts and the compute
// flags, without any physics behind them.
class CountedBatch final : public tarvensim_sensors::low::model::SensorBatch<CountedBatch, Counted> {
public:
  // Static and taking the sensor, so the size of each sensor comes from its own `count` and can
  // differ within one batch.
  static std::uint64_t value_count(const Counted& sensor) { return sensor.count; }
  void compute_sensor_values(const SensorComputeContext&) const override {}
  SensorComputeFlags get_prev_compute_flags() const override { return flags; }
  // Public so that a test can set it before the batch moves into a model; left alone, it requests
  // nothing and the stage is Kinematics.
  SensorComputeFlags flags;
};

}  // namespace

// Placed at global scope, between two parts of the unnamed namespace, where `CountedBatch` is
// still found by its plain name. The string is what the duplicate batch fault prints.
TARVEN_TYPE_NAME(CountedBatch, "CountedBatch");

namespace {

// Collects the half-open start and end pairs by sensor index, relative to the batch and not to the
// model.
std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges(const tarvensim_sensors::low::model::SensorBatchPlugin& b) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  for (std::uint64_t i = 0; i < b.num_sensors(); ++i) out.push_back(b.get_sensor_value_range(i));
  return out;
}

// Two joint sensors give one value each and the counted sensor gives three, so the batches start
// at 0 and 2 and the total is 5.
TEST(SensorModel, BatchOrderDecidesValueOrder) {
  SensorModel model;
  auto joints = std::make_unique<JointSensorBatch>();
  joints->add({0, tarvensim_sensors::builtin::low::JointSensor::Kind::JointPos});
  joints->add({1, tarvensim_sensors::builtin::low::JointSensor::Kind::JointVel});
  auto triple = std::make_unique<CountedBatch>();
  triple->add({3});
  model.add_batch(std::move(joints));
  model.add_batch(std::move(triple));
  // Runs after the last `add_batch`, since the offsets and the total checked below cover both
  // batches.
  model.layout_values();

  EXPECT_EQ(model.batch_value_offsets, (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(model.num_values, 5u);
  const auto& second = *model.batches.batches[1].batch;
  const auto [start, end] = second.get_sensor_value_range(0);
  // A sensor range starts from zero in its own batch, so the batch offset must be added: 2 + 0 = 2
  // and 2 + 3 = 5.
  EXPECT_EQ(model.batch_value_offsets[1] + start, 2u);
  EXPECT_EQ(model.batch_value_offsets[1] + end, 5u);
  EXPECT_EQ(model.batches.index_by_type.at(tarvensim_core::anyset::type_id<CountedBatch>()), 1u);

  // The sensor model supplies one data plugin, a zeroed buffer with a float for each of the five
  // values.
  const auto data = model.on_require_data_plugins(tarvensim_core::model::Model::default_model());
  ASSERT_EQ(data.size(), 1u);
  const auto* values = data[0]->as_any().downcast<tarvensim_sensors::low::data::SensorData>();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->values, std::vector<float>(5, 0.0f));
}

TEST(SensorModel, RangesAreContiguousInSensorOrder) {
  // Counts as a site-kinematics batch lays them out: position 3, quaternion 4, axis 3.
  CountedBatch batch;
  for (std::uint64_t count : {3u, 4u, 3u}) batch.add({count});
  // This batch joins no model, so the test itself derives the ranges from the added sensors before
  // reading them.
  batch.recompute();
  // Each start is the previous end: 0 + 3 = 3, 3 + 4 = 7, 7 + 3 = 10.
  EXPECT_EQ(ranges(batch), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}, {3, 7}, {7, 10}}));
  // The stored form is flat and holds start and length, (0, 3), (3, 4), (7, 3), whereas
  // `get_sensor_value_range` returns start and end.
  EXPECT_EQ(batch.value_ranges, (std::vector<std::uint64_t>{0, 3, 3, 4, 7, 3}));
  EXPECT_EQ(batch.num_values(), 10u);
  // Index 3 is one past the last of three sensors and faults instead of returning an empty range.
  EXPECT_THROW(batch.get_sensor_value_range(3), tarven_utils::Fault);
}

// Contacts or link accelerations put a batch in the Dynamics stage, even when mixed with frame
// flags; frame flags alone, or no flags, leave it in Kinematics.
TEST(SensorModel, StageFollowsTheComputeFlags) {
  struct Case {
    SensorComputeFlags flags;
    SensorStage stage;
  };
  const Case cases[] = {
      {{}, SensorStage::Kinematics},
      {SensorComputeFlags::FRAME_TRANSFORMS, SensorStage::Kinematics},
      {SensorComputeFlags::FRAME_GLOBAL_VELOCITIES | SensorComputeFlags::FRAME_LOCAL_VELOCITIES,
       SensorStage::Kinematics},
      {SensorComputeFlags::CONTACTS, SensorStage::Dynamics},
      {SensorComputeFlags::LINK_ACCELERATIONS | SensorComputeFlags::FRAME_TRANSFORMS, SensorStage::Dynamics},
  };
  for (const Case& c : cases) {
    CountedBatch counted;
    counted.flags = c.flags;
    // The same flags on a second batch type must give the same stage, which shows that the rule
    // reads the flags and not the type.
    TouchSensorBatch touch;
    touch.flags = c.flags;
    EXPECT_EQ(counted.sensor_stage(), c.stage) << int(c.flags.bits);
    EXPECT_EQ(touch.sensor_stage(), c.stage) << int(c.flags.bits);
  }
  EXPECT_EQ(JointSensorBatch{}.sensor_stage(), SensorStage::Kinematics);
}

TEST(SensorModel, FlagsAreTheUnionAndStagesAreCached) {
  SensorModel model;
  auto touch = std::make_unique<TouchSensorBatch>();
  touch->flags = SensorComputeFlags::CONTACTS | SensorComputeFlags::FRAME_TRANSFORMS;
  auto counted = std::make_unique<CountedBatch>();
  counted->flags = SensorComputeFlags::FRAME_LOCAL_VELOCITIES;
  model.add_batch(std::move(touch));
  model.add_batch(std::move(counted));
  model.layout_values();
  // 0x16 is the OR of the three flags set above, two from the touch batch and one from the counted
  // batch.
  EXPECT_EQ(model.compute_flags.bits, 0x16);
  // The stage is stored beside each batch, so the union does not pull the counted batch into
  // Dynamics.
  EXPECT_EQ(model.batches.batches[0].stage, SensorStage::Dynamics);
  EXPECT_EQ(model.batches.batches[1].stage, SensorStage::Kinematics);
  // Neither batch holds a sensor, yet their flags still count towards the union.
  EXPECT_EQ(model.num_values, 0u);
}

TEST(SensorModel, ASecondBatchOfOneTypeFaults) {
  SensorModel model;
  model.add_batch(std::make_unique<CountedBatch>());
  // Caught by hand because the text of the fault is checked too, including the quoted type name.
  // Both batches are empty, so the type alone causes the clash.
  try {
    model.add_batch(std::make_unique<CountedBatch>());
    FAIL() << "no fault";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_EQ(std::string(fault.what()), "duplicate batch type: \"CountedBatch\"");
  }
}

TEST(ApparentSensorModel, LookupStopsAtTheFirstUnknownName) {
  using tarvensim_sensors::model::ApparentSensor;
  tarvensim_sensors::model::ApparentSensorModel apparent;
  apparent.sensors = {ApparentSensor{{}, "a", 0, 0, tarvensim_sensors::model::SensorKind::Joint},
                      ApparentSensor{{}, "c", 1, 0, tarvensim_sensors::model::SensorKind::Touch}};
  // Maps each name to its index in `sensors`; filled by hand here, so the two must agree.
  apparent.by_name = {{"a", 0}, {"c", 1}};

  const std::vector<std::string> known = {"c", "a"};
  const auto found = apparent.get_sensors_by_name(known);
  ASSERT_TRUE(found.has_value());
  // Results follow the order of the request, "c" then "a", not the order of storage.
  EXPECT_EQ(*found, (std::vector<ApparentSensor>{apparent.sensors[1], apparent.sensors[0]}));

  // Both "b" and "d" are unknown, but the error names just "b", and the valid "a" before it yields
  // no partial result.
  const std::vector<std::string> names = {"a", "b", "d"};
  const auto missing = apparent.get_sensors_by_name(names);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "sensor 'b' not found");
}

}  // namespace
