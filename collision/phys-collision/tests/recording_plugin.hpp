/*
 * Stands in for a real plug-in: it writes down each generated pair and counts solves and clears,
 * but never reports a contact. The log lives outside the plug-in behind a shared pointer, so a
 * test can read it after handing the plug-in over.
 */
#pragma once

// A collision plug-in that records how Batches calls it.

#include <cstdint>
#include <memory>
#include <vector>

#include "phys_collision/collision_plugin.hpp"

namespace narrow_phase_fixtures {

struct PluginCall {
  phys_collision::shapes::shape::ShapeKind other_kind;
  std::uint64_t plugin_shape;
  std::uint64_t pair_id;
  float margin;
  bool flipped;
};

class RecordingPlugin : public phys_collision::collision_plugin::CollisionShapePlugin {
public:
  struct Log {
    std::vector<PluginCall> generated;
    int solves = 0;
    int clears = 0;
  };

  // The log must not be null, since the callbacks dereference it unchecked.
  explicit RecordingPlugin(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  // The copy shares the log pointer, so calls to a clone show up in the same log.
  std::unique_ptr<CollisionShapePlugin> clone_box() const override { return std::make_unique<RecordingPlugin>(*this); }
  std::uint64_t plugin_id() const override { return 0xa92af226; }
  void clear_pairs() override { ++log_->clears; }
  void solve_collision(const phys_collision::shapes::container::ShapeContainer*,
                       phys_collision::collision_tasks::reduction::BatchesReductionContext&,
                       phys_collision::traits::CollisionCallBack&) override {
    ++log_->solves;
  }
  void on_pair_generate(phys_collision::collision_plugin::PairGenerateContext& context,
                        const phys_collision::collision_tasks::batches::ShapePairInput&,
                        const phys_collision::shapes::container::ShapeContainer*) override {
    // The values follow the field order of `PluginCall`, which is an aggregate.
    log_->generated.push_back(
        {context.other_shape.kind(), context.plugin_shape, context.pair_id, context.margin, context.flipped});
  }

private:
  std::shared_ptr<Log> log_;
};

}  // namespace narrow_phase_fixtures
