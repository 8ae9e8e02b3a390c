/*
 * Checks pooled scratch data that outlives single steps. A take hands out an idle object or a new
 * one, stamped with the model's uid, and the object returns to the pool when its handle is
 * destroyed. If the uid differs from the stamp of the last use, the records already inside are
 * prepared for the new model; otherwise they are left as they were. Records are created on first
 * request and then kept.
 */
#include "tarvensim_core/data/pipeline_data.hpp"

#include <utility>

#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/model_uid.hpp"

namespace {

using tarven_utils::mem::object::ObjectPools;
using tarven_utils::mem::object::ObjectPoolsCell;
using tarvensim_core::data::AnyPipelineData;
using tarvensim_core::data::PipelineData;
using tarvensim_core::model::Model;
using tarvensim_core::model::ModelUid;

/// A scratch record that counts the times it was prepared and keeps what it was
/// last prepared for.
class CountingScratch final : public tarvensim_core::anyset::Storable<CountingScratch, AnyPipelineData> {
public:
  // Keeps the uid as well as the count, so a test can tell which model the preparation was given.
  void prepare_for_model(const Model& model) override {
    ++prepared;
    prepared_for = model.store().get<ModelUid>().value;
  }
  int prepared = 0;
  std::uint64_t prepared_for = 0;
};

/// A scratch record with the default (empty) preparation.
class PlainScratch final : public tarvensim_core::anyset::Storable<PlainScratch, AnyPipelineData> {
public:
  int steps = 0;
};

}  // namespace

// The unnamed namespace is closed around these two lines so that the macro is used at global
// scope; the class names are still visible there.
TARVEN_TYPE_NAME(CountingScratch, "pipeline_data_test::CountingScratch");
TARVEN_TYPE_NAME(PlainScratch, "pipeline_data_test::PlainScratch");

namespace {

std::uint64_t uid_of(const Model& model) { return model.store().get<ModelUid>().value; }

TEST(PipelineData, FirstTakeMakesAnEmptyObjectForTheModel) {
  ObjectPoolsCell pools;
  const Model model = Model::default_model();
  auto taken = PipelineData::take(pools, model);
  EXPECT_EQ(taken->model_uid, uid_of(model));
  EXPECT_TRUE(taken->data.is_empty());
}

TEST(PipelineData, TwoTakesAreTwoObjectsAndBothGoBack) {
  ObjectPoolsCell pools;
  const Model model = Model::default_model();
  {
    auto first = PipelineData::take(pools, model);
    auto second = PipelineData::take(pools, model);
    // Both handles are alive here, so the pool cannot serve the second take with the first object.
    EXPECT_NE(&*first, &*second);
  }
  // Counted after the inner block, whose end returned both objects.
  EXPECT_EQ(pools.borrow()->idle_count<PipelineData>(), 2u);
}

TEST(PipelineData, PreparesAgainOnlyForAnotherModel) {
  ObjectPoolsCell pools;
  const Model a = Model::default_model();
  const Model b = Model::default_model();
  // Equal contents but a fresh uid, so the copy counts as another model.
  const Model copy_of_a = a.clone();
  // The handle dies when the lambda returns, so each step reuses the one pooled object. The
  // numbers are returned by value because the scratch reference must not be used after that.
  auto step = [&](const Model& model) {
    auto taken = PipelineData::take(pools, model);
    CountingScratch& scratch = taken->ensure<CountingScratch>();
    taken->ensure<PlainScratch>().steps += 1;
    return std::pair{scratch.prepared, scratch.prepared_for};
  };

  EXPECT_EQ(step(a), std::pair(0, std::uint64_t{0}));  // created after the take: nothing to prepare yet
  EXPECT_EQ(step(a), std::pair(0, std::uint64_t{0}));
  EXPECT_EQ(step(b), std::pair(1, uid_of(b)));
  // Only the last uid is remembered: going back to a after b prepares again, though a was used
  // before.
  EXPECT_EQ(step(a), std::pair(2, uid_of(a)));
  EXPECT_EQ(step(a), std::pair(2, uid_of(a)));
  EXPECT_EQ(step(copy_of_a), std::pair(3, uid_of(copy_of_a)));

  // The records persisted across all six steps.
  auto taken = PipelineData::take(pools, copy_of_a);
  EXPECT_EQ(taken->data.get<PlainScratch>().steps, 6);
}

TEST(PipelineData, EnsureKeepsAPresentRecord) {
  PipelineData data;
  data.ensure<PlainScratch>().steps = 3;
  // A second request finds the record with its 3 steps instead of replacing it by a new one at 0.
  EXPECT_EQ(data.ensure<PlainScratch>().steps, 3);
  EXPECT_EQ(data.data.len(), 1u);
}

TEST(PipelineData, NeedsTheModelsIdentityAndFreePools) {
  ObjectPoolsCell pools;
  // A bare model has no uid to stamp the object with, so the take faults.
  EXPECT_EQ(fault_message([&] { PipelineData::take(pools, Model{}); }),
            "Data not found: \"tarvensim_core::model::ModelUid\"");
  // The name keeps the borrow alive into the next statement; a temporary would have ended here,
  // and the take would find the pools free.
  const auto borrowed = pools.borrow();
  EXPECT_EQ(fault_message([&] { PipelineData::take(pools, Model::default_model()); }), "already borrowed");
}

}  // namespace
