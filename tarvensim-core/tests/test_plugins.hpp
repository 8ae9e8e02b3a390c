#pragma once

// Test plug-ins: a constraint plug-in uniting the islands of link pairs, an
// implicit-damping plug-in whose dampers each span two degrees of freedom
// (uniting their articulations in both forests), a constraint plug-in that
// pushes given rows and logs what it is handed, and one that pushes rows in pairs
// of a normal row and a friction row on it.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"
#include "tarvensim_core/pipeline/implicit_damping_force/implicit_damping_force_plugin.hpp"
#include "tarvensim_core/pipeline/union/union_context.hpp"
#include "tarvensim_core/query/query.hpp"

namespace test_plugins {

namespace constraints = tarvensim_core::pipeline::constraints;
namespace damping = tarvensim_core::pipeline::implicit_damping_force;

/// Unites the islands of each link pair and of each list of DOFs.
class LinkCoupling final
    : public tarvensim_core::anyset::Storable<LinkCoupling, constraints::plugin::ConstraintPlugin> {
public:
  explicit LinkCoupling(std::vector<std::pair<std::uint64_t, std::uint64_t>> links,
                        std::vector<std::vector<std::uint64_t>> dof_lists = {})
      : links_(std::move(links)), dof_lists_(std::move(dof_lists)) {}

  /// The links the unions from now on couple.
  void set_links(std::vector<std::pair<std::uint64_t, std::uint64_t>> links) { links_ = std::move(links); }

  std::string_view name() const override { return "link_coupling"; }
  bool is_active(const tarvensim_core::model::Model&) const override { return true; }
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const override {
    for (const auto& [a, b] : links_) ctx.unite_two_link_constraint(a, b);
    for (const auto& dofs : dof_lists_) ctx.unite_dof_constraint(dofs);
  }

private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> links_;
  std::vector<std::vector<std::uint64_t>> dof_lists_;
};

/// One damper (value `value`) per pair of DOFs, its row listing the pair in the
/// given order; `unite` says whether it unites their articulations, as it must.
class DofPairDamper final
    : public tarvensim_core::anyset::Storable<DofPairDamper, damping::ImplicitDampingForcePlugin> {
public:
  DofPairDamper(std::vector<std::pair<std::uint64_t, std::uint64_t>> dofs, float value, bool unite = true)
      : dofs_(std::move(dofs)), value_(value), unite_(unite) {}

  /// The dampers of the builds from now on.
  void set_dampers(std::vector<std::pair<std::uint64_t, std::uint64_t>> dofs, float value) {
    dofs_ = std::move(dofs);
    value_ = value;
  }

  bool is_active(const tarvensim_core::model::Model&) const override { return true; }
  void build_implicit_damping_forces(damping::ImplicitDampingContext& ctx) const override {
    for (const auto& [a, b] : dofs_) {
      const damping::DampingEntry row[] = {{a, 1.0f}, {b, -1.0f}};
      ctx.builder.add(row, value_);
    }
  }
  void build_effective_mass_group(tarvensim_core::pipeline::union_::UnionContext& ctx) const override {
    if (!unite_) return;
    for (const auto& [a, b] : dofs_) ctx.unite_mass_group(ctx.articulation_of_dof(a), ctx.articulation_of_dof(b));
  }

private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> dofs_;
  float value_;
  bool unite_;
};

/// What a `RowProbe` saw.
struct ProbeLog {
  int build_calls = 0;
  int solved_calls = 0;
  /// Rows already in the unilateral buffer when it was asked to build.
  std::uint64_t unilateral_rows_before = 0;
  constraints::plugin::RowRange unilateral_rows, equality_rows;
  std::vector<float> unilateral_impulses, equality_impulses;
};

/// A constraint plug-in that pushes the given rows (each a list of (DOF, value)
/// entries, initial impulse 0.25 · its position) and logs its calls.
class RowProbe final : public tarvensim_core::anyset::Storable<RowProbe, constraints::plugin::ConstraintPlugin> {
public:
  using Row = std::vector<constraints::buffer::JacobianEntry>;

  RowProbe(std::shared_ptr<ProbeLog> log, bool active, std::vector<Row> unilateral, std::vector<Row> equality = {})
      : log_(std::move(log)), active_(active), unilateral_(std::move(unilateral)), equality_(std::move(equality)) {}

  std::string_view name() const override { return "probe"; }
  bool is_active(const tarvensim_core::model::Model&) const override { return active_; }
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext&) const override {}
  void build_constraints(constraints::plugin::ConstraintBuildContext& ctx) const override {
    log_->build_calls += 1;
    log_->unilateral_rows_before = ctx.unilateral.row_count();
    for (std::size_t r = 0; r < unilateral_.size(); ++r) {
      constraints::force::UnilateralForceParams params;
      params.lower = -1.0f;
      params.upper = 1.0f;
      ctx.unilateral.push(unilateral_[r], params, 0.25f * static_cast<float>(r));
    }
    for (std::size_t r = 0; r < equality_.size(); ++r) {
      ctx.equality.push(equality_[r], constraints::force::ForceParams{}, 0.25f * static_cast<float>(r));
    }
  }
  void post_constraint_solved(constraints::plugin::ConstraintSolvedContext& ctx) const override {
    log_->solved_calls += 1;
    log_->unilateral_rows = ctx.unilateral_rows;
    log_->equality_rows = ctx.equality_rows;
    log_->unilateral_impulses.clear();
    for (std::uint64_t k = 0; k < ctx.unilateral_rows.size(); ++k) {
      log_->unilateral_impulses.push_back(ctx.unilateral_impulse(k));
    }
    log_->equality_impulses.clear();
    for (std::uint64_t k = 0; k < ctx.equality_rows.size(); ++k) {
      log_->equality_impulses.push_back(ctx.equality_impulse(k));
    }
  }

private:
  std::shared_ptr<ProbeLog> log_;
  bool active_;
  std::vector<Row> unilateral_, equality_;
};

/// Pushes each given row twice: as an ordinary row whose per-row values all differ,
/// then as a friction row on it; and each as an equality row.
class FrictionPairs final : public tarvensim_core::anyset::Storable<FrictionPairs, constraints::plugin::ConstraintPlugin> {
public:
  using Row = std::vector<constraints::buffer::JacobianEntry>;

  explicit FrictionPairs(std::vector<Row> rows) : rows_(std::move(rows)) {}

  /// The rows of the builds from now on.
  void set_rows(std::vector<Row> rows) { rows_ = std::move(rows); }

  std::string_view name() const override { return "friction pairs"; }
  bool is_active(const tarvensim_core::model::Model&) const override { return true; }
  void build_constraint_island(tarvensim_core::pipeline::union_::UnionContext&) const override {}
  void build_constraints(constraints::plugin::ConstraintBuildContext& ctx) const override {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const float k = static_cast<float>(r + 1);
      constraints::force::UnilateralForceParams normal;
      normal.bounciness = 0.1f * k;
      normal.diag_scale = 1.0f + k;
      normal.compliance = 0.01f * k;
      normal.inv_eff_mass_floor = 0.5f * k;
      normal.bias = -k;
      normal.lower = 0.0f;
      normal.upper = 10.0f * k;
      const auto [added, normal_row] = ctx.unilateral.push(rows_[r], normal, k);
      if (!added) continue;
      constraints::force::UnilateralForceParams friction;
      friction.kind = constraints::force::UnilateralForceParams::kFriction;
      friction.normal_jacobi_index = normal_row;
      friction.friction_coefficient = 0.25f * k;
      ctx.unilateral.push(rows_[r], friction, -k);
      constraints::force::ForceParams equality;
      equality.diag_scale = 2.0f * k;
      equality.compliance = 0.001f * k;
      equality.bias = 3.0f * k;
      ctx.equality.push(rows_[r], equality, 0.5f * k);
    }
  }
  void post_constraint_solved(constraints::plugin::ConstraintSolvedContext&) const override {}

private:
  std::vector<Row> rows_;
};

/// Appends a plug-in to the model's constraint or implicit-damping plug-in set.
inline void add_constraint_plugin(tarvensim_core::model::Model& model,
                                  std::unique_ptr<constraints::plugin::ConstraintPlugin> plugin) {
  tarvensim_core::query::query<constraints::plugin::ConstraintPluginSet&>(model.store_mut())
      .register_plugin(std::move(plugin));
}
inline void add_damping_plugin(tarvensim_core::model::Model& model,
                               std::unique_ptr<damping::ImplicitDampingForcePlugin> plugin) {
  tarvensim_core::query::query<damping::ImplicitDampingForcePluginSet&>(model.store_mut())
      .register_plugin(std::move(plugin));
}

}  // namespace test_plugins

TARVEN_TYPE_NAME(test_plugins::LinkCoupling, "test_plugins::LinkCoupling");
TARVEN_TYPE_NAME(test_plugins::DofPairDamper, "test_plugins::DofPairDamper");
TARVEN_TYPE_NAME(test_plugins::RowProbe, "test_plugins::RowProbe");
TARVEN_TYPE_NAME(test_plugins::FrictionPairs, "test_plugins::FrictionPairs");
