#include "tarvensim_collision/low/constraint/build_contact_constraints.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <ranges>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_collision/low/data/contact_pipeline_data.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"
#include "tarvensim_collision/low/data/solved_impulse_index.hpp"
#include "tarvensim_collision/low/data/solved_impulses.hpp"
#include "tarvensim_collision/low/model/chain_dofs.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_collision/low/surface_vel/surface_vels.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/constraints/force/ranged_force.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_pair_linear_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/query/query.hpp"

#include "low/constraint/contact_warm_starts.hpp"

namespace tarvensim_collision::low::constraint {

namespace {

namespace plugin = tarvensim_core::pipeline::constraints::plugin;
namespace force = tarvensim_core::pipeline::constraints::force;
namespace jacobian = tarvensim_core::pipeline::constraints::jacobian;
using data::ContactRowKind;
using tarvensim_core::pipeline::constraints::buffer::EntryFloor;
using tarven_utils::mem::object::Guard;
using tarven_utils::mem::object::ObjectPools;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// The floor of a normal row's W: 1/m_a + 1/m_b of its two links, the W of two free
/// point masses, a weight that does not depend on the configuration. A contact whose
/// bodies move freely along its normal has a W of that order and keeps its
/// regularisation; one whose normal the joints can barely move along (a normal
/// through the axes it could turn about) gets the regularisation of that weight, so
/// that its impulse stays bounded (see `row_regularization`).
constexpr float kInverseMassFloorShare = 1.0f;

/// Row parameters of a friction, torsional or rolling row: bounded by μ times the
/// impulse of the contact's normal row.
force::UnilateralForceParams friction_params(std::uint64_t normal_row, float coefficient) {
  force::UnilateralForceParams params;
  params.kind = force::UnilateralForceParams::kFriction;
  params.normal_jacobi_index = normal_row;
  params.friction_coefficient = coefficient;
  params.bounciness = 0.0f;
  params.diag_scale = 1.0f;
  params.compliance = 0.001f;
  params.bias = 0.0f;
  params.lower = -kInfinity;
  params.upper = kInfinity;
  return params;
}

/// The share of μ·λₙ that bounds each row of a pyramid of n rows along directions
/// π/n apart (sliding or rolling). Each row bounded by b, the rows together bound
/// the friction to Σₖ [−b, b]·tₖ, a regular 2n-gon whose faces lie b·cot(π/2n) from
/// its centre. With b = μλₙ·tan(π/2n) it circumscribes the Coulomb circle |f| ≤ μλₙ:
/// a sliding contact's friction is μλₙ towards a face and μλₙ·sec(π/2n) towards a
/// corner, for any n. For n = 2 the share is 1: the square |f₁|, |f₂| ≤ μλₙ. A single
/// row (n = 1) bounds its one direction by μλₙ.
float pyramid_row_share(std::uint64_t rows) {
  if (rows <= 2) return 1.0f;
  return static_cast<float>(std::tan(std::numbers::pi / (2.0 * static_cast<double>(rows))));
}

/// The row writer's row buffers. They come from the thread's object pools as one
/// object (one take and one return per step, not one per buffer), so that a warm
/// step allocates none of them.
struct ContactRowScratch {
  /// The union of two chains' degrees of freedom, ascending.
  std::vector<std::uint64_t> union_dofs;
  /// Two chains' degrees of freedom, the lower chain's first, when their rows are
  /// formed directly.
  std::vector<std::uint64_t> chain_columns;
  /// The driving degrees of freedom of the current row's moving surfaces.
  std::vector<std::uint64_t> surface_dofs;
  /// The current row by degree of freedom; zero outside a row being written. Filled
  /// with zeros by the first contact whose rows are accumulated: a step whose rows
  /// are all formed directly (the usual case) clears no buffer.
  std::vector<float> values;
  /// The current row column by column, when formed directly. Every entry is written
  /// before it is read: kept as it is through a reset, and only ever grown, so that a
  /// step fills no zeros into it.
  std::vector<float> row_values;
  /// Where each contact's warm starts begin, when the contacts do not come in key order.
  data::SolvedImpulseIndex solved_index;

  void reset() {
    union_dofs.clear();
    chain_columns.clear();
    surface_dofs.clear();
    values.clear();
  }
};

/// Writes the rows of one world's active contacts.
class RowWriter {
public:
  RowWriter(plugin::ConstraintBuildContext& ctx, const model::ChainDofs& chains,
            const tarvensim_core::model::link::LinkInertias& inertias, const data::ContactData& contacts,
            const data::ContactConstraints& constraints,
            const tarvensim_core::pipeline::forward::DofWorldAxes& axes, bool damping_clamp,
            const surface_vel::SurfaceVels* surface_vels, std::vector<data::ContactRow>& rows)
      : ctx_(ctx),
        chains_(chains),
        contacts_(contacts),
        actives_(contacts.set.active_contacts),
        detected_(contacts.set.contacts),
        force_params_(constraints.force_params),
        constraints_(constraints),
        friction_axes_(constraints.friction_axes),
        link_inertias_(inertias.inertias),
        axes_(axes),
        damping_clamp_(damping_clamp),
        surface_vels_(surface_vels),
        rows_(rows),
        scratch_(ObjectPools::take<ContactRowScratch>(ctx.pools)),
        union_dofs_(scratch_->union_dofs),
        chain_columns_(scratch_->chain_columns),
        surface_dofs_(scratch_->surface_dofs),
        values_(scratch_->values),
        row_values_(scratch_->row_values),
        warm_starts_(contacts.set.solved_impulses, scratch_->solved_index) {
    // A row has at most one entry a column.
    if (row_values_.size() < ctx.unilateral.ncols) row_values_.resize(ctx.unilateral.ncols);
    dof_limit_ = std::min<std::uint64_t>(ctx.unilateral.ncols, axes_.axes.size() / 6);
  }

  void write(std::uint64_t active_index) {
    const data::ActiveContact& active = actives_[active_index];
    if (active.contact_index >= detected_.size()) tarven_utils::fault("invalid contact index");
    const data::Contact& c = detected_[active.contact_index];
    collect_dofs(c);
    const Eigen::Vector3f q = c.position + c.normal * c.depth;
    if (active.params_index >= force_params_.size()) tarven_utils::fault("invalid params index");
    const data::ContactForceParams& params = force_params_[active.params_index];

    // Every row of the contact lies on the same two chains, listed once per model
    // (ChainDofs), not walked per contact or per row. Linear rows:
    // u · (ṗ_b(y) − ṗ_a(x)); angular rows: a · (ω_a − ω_b). The normal row takes p on a
    // and q on b, a depth apart along n, so that its impulse's moments about any point
    // cancel: (q − p) × n = 0. A sliding row along t applied there would leave the two
    // bodies a moment depth·(n × t) per unit impulse, so where both bodies move it acts
    // at one point, the middle m = p + n·depth/2, on both; against an unmoving body it
    // keeps the moving one's point.
    using jacobian::LinkPairLinearConstraintJacobi;
    const auto linear = [&](const Eigen::Vector3f& u, const Eigen::Vector3f& x, const Eigen::Vector3f& y) {
      set_row([&] { return LinkPairLinearConstraintJacobi::side_a(u, x); },
              [&] { return LinkPairLinearConstraintJacobi::side_b(u, y); });
    };
    const bool both_move = !dofs_a_.empty() && !dofs_b_.empty();
    // Where both bodies move, a friction row's impulse acts on both at one point (or
    // about one axis), and its moments cancel only if each body keeps every
    // coefficient of it: the buffer's 1e-4 floor dropped a small lever arm's on one
    // body and not on the other (a frictional impact between two spheres lost 8.5e-5
    // of its angular momentum at dt 1 ms). Those rows keep every coefficient that is
    // not zero to their rounding. A row against the world has no momentum to keep,
    // and the normal rows keep the floor: without it a stack's normals, tilted by
    // rounding, push sideways, and PGS at its tolerance let ten boxes lean 3 mm in
    // 20 s (0.08 mm with it).
    const auto friction_floor = both_move ? EntryFloor::RowRelative : EntryFloor::Absolute;
    const Eigen::Vector3f middle = c.position + c.normal * (0.5f * c.depth);
    const Eigen::Vector3f& sliding_a = both_move ? middle : c.position;
    const Eigen::Vector3f& sliding_b = both_move ? middle : q;
    const auto angular = [&](const Eigen::Vector3f& a) {
      const auto coefficients = [&] { return LinkPairLinearConstraintJacobi::stacked(a, Eigen::Vector3f::Zero()); };
      set_row(coefficients, [&] { return Eigen::Matrix<float, 6, 1>(-coefficients()); });
    };

    std::uint64_t local = 0;
    linear(c.normal, c.position, q);
    force::UnilateralForceParams normal_params = force::ranged_force(
        params.model, {0.0f, kInfinity}, damping_clamp_, c.depth, params.normal_velocity, ctx_.timestep);
    normal_params.inv_eff_mass_floor = kInverseMassFloorShare * (inverse_mass(c.link_a) + inverse_mass(c.link_b));
    if (!push(normal_params, c, local, active_index, ContactRowKind::Normal)) {
      return;
    }
    const std::uint64_t normal = rows_.back().row;
    ++local;
    if (active.friction) {
      const float share = pyramid_row_share(active.friction->count);
      for (std::uint64_t k = 0; k < active.friction->count; ++k, ++local) {
        const data::FrictionAxis& axis = friction_axis(active.friction->start + k);
        linear(axis.axis, sliding_a, sliding_b);
        add_surface_velocities(c, active.contact_index, axis.axis);
        push(friction_params(normal, axis.coefficient * share), c, local, active_index, ContactRowKind::Friction,
             friction_floor);
      }
    }
    if (active.torsion) {
      const data::AngularFrictionAxis& axis = constraints_.torsional_axes.at(*active.torsion);
      angular(axis.axis);
      push(friction_params(normal, axis.coefficient), c, local, active_index, ContactRowKind::Torsional,
           friction_floor);
      ++local;
    }
    if (active.rolling) {
      const float share = pyramid_row_share(active.rolling->count);
      for (std::uint64_t k = 0; k < active.rolling->count; ++k, ++local) {
        const data::AngularFrictionAxis& axis = constraints_.rolling_axes.at(active.rolling->start + k);
        angular(axis.axis);
        push(friction_params(normal, axis.coefficient * share), c, local, active_index, ContactRowKind::Rolling,
             friction_floor);
      }
    }
  }

private:
  const data::FrictionAxis& friction_axis(std::uint64_t index) const {
    if (index >= friction_axes_.size()) {
      tarven_utils::fault(fmt::format("invalid friction axis index {} ({})", index, friction_axes_.size()));
    }
    return friction_axes_[index];
  }

  /// 1/m of a link with mass, 0 for the world link and a link without mass.
  float inverse_mass(std::uint64_t link) const {
    if (link == 0) return 0.0f;
    if (link >= link_inertias_.size())
      tarven_utils::fault(fmt::format("link index {} out of range ({})", link, link_inertias_.size()));
    const float mass = link_inertias_[link].mass;
    return mass > 0.0f ? 1.0f / mass : 0.0f;
  }

  /// For a sliding row along t: each moving surface of the contact's links
  /// (conveyors) counts as a velocity of its link, v_surface = Σ direction·q̇_dof,
  /// so the row gains direction · t at every driving degree of freedom.
  void add_surface_velocities(const data::Contact& c, std::uint64_t contact_index, const Eigen::Vector3f& t) {
    if (surface_vels_ == nullptr || surface_vels_->empty()) return;
    for (const std::uint64_t link : {c.link_a, c.link_b}) {
      const auto span = surface_vels_->find(link, contact_index);
      if (!span) continue;
      for (const surface_vel::SurfaceVelEntry& entry : surface_vels_->entries_of(*span)) {
        if (entry.dof >= values_.size()) {
          tarven_utils::fault(fmt::format("index {} out of range ({})", entry.dof, values_.size()));
        }
        values_[entry.dof] += entry.direction.dot(t);
        surface_dofs_.push_back(entry.dof);
      }
    }
  }

  /// The degrees of freedom of each link's chain, and those moving either link,
  /// each once, all ascending: the columns of the rows, the union of the chains'
  /// ascending lists. Where the lists do not interleave (a contact with the world,
  /// or between two bodies on separate chains: the usual case) and no surface
  /// moves, the columns are one chain's list, then the other's, each column on
  /// one chain only: the buffer then reads each entry as axis · the chain's
  /// coefficients, with no slice in between (`direct_`).
  void collect_dofs(const data::Contact& c) {
    dofs_a_ = chains_.of(c.link_a);
    dofs_b_ = chains_.of(c.link_b);
    const bool a_first = dofs_a_.empty() || dofs_b_.empty() || dofs_a_.back() < dofs_b_.front();
    const bool b_first = !a_first && dofs_b_.back() < dofs_a_.front();
    direct_ = (a_first || b_first) && (surface_vels_ == nullptr || surface_vels_->empty());
    if (direct_) {
      b_first_ = b_first;
      // Each entry is read unchecked: every degree of freedom is checked here, once
      // per contact, chain a first as the slice would check them. A chain ascends,
      // so its last degree of freedom is its largest: it alone is compared, and the
      // first one out of range is looked for only to name it. Called on each span:
      // a list of the two spans went through the stack in halves read back whole
      // (a stalled load per contact).
      const auto check = [this](std::span<const std::uint64_t> chain) {
        if (chain.empty() || chain.back() < dof_limit_) return;
        const auto beyond = std::ranges::find_if(chain, [this](std::uint64_t dof) { return dof >= dof_limit_; });
        tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", *beyond, dof_limit_));
      };
      check(dofs_a_);
      check(dofs_b_);
      // The rows' columns, the same for every row of the contact: one chain's list as
      // it is in a contact with the world, else the two lists one after the other.
      if (dofs_a_.empty() || dofs_b_.empty()) {
        columns_ = dofs_a_.empty() ? dofs_b_ : dofs_a_;
        return;
      }
      chain_columns_.assign(b_first ? dofs_b_.begin() : dofs_a_.begin(), b_first ? dofs_b_.end() : dofs_a_.end());
      chain_columns_.insert(chain_columns_.end(), b_first ? dofs_a_.begin() : dofs_b_.begin(),
                            b_first ? dofs_a_.end() : dofs_b_.end());
      columns_ = chain_columns_;
      return;
    }
    if (values_.size() != ctx_.unilateral.ncols) values_.assign(ctx_.unilateral.ncols, 0.0f);
    union_dofs_.clear();
    std::ranges::set_union(dofs_a_, dofs_b_, std::back_inserter(union_dofs_));
    dofs_ = union_dofs_;
  }

  /// The current row's coefficient vectors on chains a and b, formed by `a` and
  /// `b`: kept for the buffer to read the entries from (`direct_`), or added into
  /// `values_`, chain a first. A chain without degrees of freedom (the world
  /// link's) has no entries, and its side is not formed.
  template <class SideA, class SideB>
  void set_row(const SideA& a, const SideB& b) {
    if (direct_) {
      if (!dofs_a_.empty()) row_a_ = a();
      if (!dofs_b_.empty()) row_b_ = b();
      return;
    }
    if (!dofs_a_.empty()) jacobian::add_chain_row(values_, axes_, dofs_a_, a());
    if (!dofs_b_.empty()) jacobian::add_chain_row(values_, axes_, dofs_b_, b());
  }

  /// Pushes the current row, warm-started from the last solve, keeping the entries
  /// `floor` keeps: formed as the buffer reads it (`direct_`), or accumulated in
  /// `values_`, whose entries on the contact's degrees of freedom are read in place
  /// (each was checked against `values_` when the row was written) and cleared.
  /// Returns whether the buffer takes it (the row is then the last of `rows_`): a
  /// flag in a register, where an optional index came back through the stack and
  /// was read back wider than its flag was written (a stalled load on every row).
  bool push(const force::UnilateralForceParams& params, const data::Contact& c, std::uint64_t local,
            std::uint64_t active_index, ContactRowKind kind, EntryFloor floor = EntryFloor::Absolute) {
    const float initial = warm_starts_.impulse(data::solved_impulse_key(c, local));
    const auto [added, row] = direct_ ? push_direct(params, initial, floor) : push_accumulated(params, initial, floor);
    if (!added) return false;
    rows_.push_back({row, active_index, local, kind});
    return true;
  }

  /// The row's entries: the lower chain's degrees of freedom, then the other's,
  /// each axis · its chain's coefficients (the value the slice would hold: a
  /// column on one chain only has one contribution). The values are formed in a
  /// loop of their own, before the buffer tests each against its threshold: that
  /// test's branch then waits on a load, not on the dot product.
  std::pair<bool, std::uint64_t> push_direct(const force::UnilateralForceParams& params, float initial,
                                             EntryFloor floor) {
    const std::span<const std::uint64_t> first = b_first_ ? dofs_b_ : dofs_a_;
    const std::span<const std::uint64_t> second = b_first_ ? dofs_a_ : dofs_b_;
    const Eigen::Matrix<float, 6, 1>& first_row = b_first_ ? row_b_ : row_a_;
    const Eigen::Matrix<float, 6, 1>& second_row = b_first_ ? row_a_ : row_b_;
    const std::span<const float> axes = axes_.axes;
    float* const values = row_values_.data();
    // One chain is empty in a contact with the world: no call for it.
    if (!first.empty()) jacobian::axis_dots(axes, first, first_row, values);
    if (!second.empty()) jacobian::axis_dots(axes, second, second_row, values + first.size());
    return ctx_.unilateral.push_entries(columns_, {values, columns_.size()}, params, initial, floor);
  }

  std::pair<bool, std::uint64_t> push_accumulated(const force::UnilateralForceParams& params, float initial,
                                                  EntryFloor floor) {
    std::span<const std::uint64_t> row_dofs = dofs_;
    if (!surface_dofs_.empty()) {
      // The driving degrees of freedom of moving surfaces join the row, in column order.
      surface_dofs_.insert(surface_dofs_.end(), dofs_.begin(), dofs_.end());
      std::sort(surface_dofs_.begin(), surface_dofs_.end());
      surface_dofs_.erase(std::unique(surface_dofs_.begin(), surface_dofs_.end()), surface_dofs_.end());
      row_dofs = surface_dofs_;
    }
    // The buffer reads every entry once: each is taken out of `values_` (left zero)
    // as it is read.
    const auto entries = row_dofs | std::views::transform([values = std::span<float>(values_)](std::uint64_t dof) {
      return tarvensim_core::pipeline::constraints::buffer::JacobianEntry{dof, std::exchange(values[dof], 0.0f)};
    });
    const auto pushed = ctx_.unilateral.push(entries, params, initial, floor);
    surface_dofs_.clear();
    return pushed;
  }

  plugin::ConstraintBuildContext& ctx_;
  const model::ChainDofs& chains_;
  const data::ContactData& contacts_;
  /// The active contacts, the contacts, the normal rows' parameters, the sliding
  /// friction axes and the links' inertias, with their lengths read once: the rows pushed in
  /// between make the compiler read a vector's ends again (and divide their distance
  /// by the record size) for every contact or row.
  std::span<const data::ActiveContact> actives_;
  std::span<const data::Contact> detected_;
  std::span<const data::ContactForceParams> force_params_;
  const data::ContactConstraints& constraints_;
  std::span<const data::FrictionAxis> friction_axes_;
  std::span<const velkora_math::spatial::spatial_inertia::RigidBodyInertia> link_inertias_;
  const tarvensim_core::pipeline::forward::DofWorldAxes& axes_;
  bool damping_clamp_;
  /// The step's surface velocities; none unless the model uses them.
  const surface_vel::SurfaceVels* surface_vels_;
  std::vector<data::ContactRow>& rows_;
  Guard<ContactRowScratch> scratch_;
  /// The current contact's chains: each link's degrees of freedom, ascending,
  /// and the columns of its rows.
  std::span<const std::uint64_t> dofs_a_;
  std::span<const std::uint64_t> dofs_b_;
  std::span<const std::uint64_t> dofs_;
  /// The columns of the current contact's rows when they are formed directly.
  std::span<const std::uint64_t> columns_;
  /// Whether the rows are formed as the buffer reads them, chain b's list first,
  /// and the current row's coefficient vectors then (see collect_dofs).
  bool direct_ = false;
  bool b_first_ = false;
  Eigen::Matrix<float, 6, 1> row_a_;
  Eigen::Matrix<float, 6, 1> row_b_;
  /// The smaller of the slice's length and the axis count: the degrees of freedom
  /// the rows may have.
  std::uint64_t dof_limit_;
  // The scratch's parts.
  std::vector<std::uint64_t>& union_dofs_;
  std::vector<std::uint64_t>& chain_columns_;
  std::vector<std::uint64_t>& surface_dofs_;
  std::vector<float>& values_;
  std::vector<float>& row_values_;
  ContactWarmStarts warm_starts_;
};

/// Whether `rows` are the rows of one contact, local axes ascending: as a lone body on
/// the ground has them. Their keys then ascend as the rows come.
bool of_one_contact(std::span<const data::ContactRow> rows) {
  if (rows.empty()) return false;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (rows[k].active_index != rows[0].active_index ||
        static_cast<std::uint32_t>(rows[k].local_axis) <= static_cast<std::uint32_t>(rows[k - 1].local_axis)) {
      return false;
    }
  }
  return true;
}

/// The solved impulses of one contact's rows (`of_one_contact`): each row's impulse is
/// its own key's, written straight to the map in row order, with no runs found or
/// ordered; a map that holds just these keys (the same contact as the last step) takes
/// the new impulses in place. Every index is checked before the map is changed, so that
/// a fault leaves the last solve's impulses in place.
void hand_back_one_contact(const plugin::ConstraintSolvedContext& ctx, std::span<const data::ContactRow> rows,
                           std::span<const data::ActiveContact> actives, std::span<const data::Contact> detected,
                           std::vector<float>& impulses, data::SolvedImpulses& solved) {
  const std::uint64_t active_index = rows.front().active_index;
  if (active_index >= actives.size()) tarven_utils::fault("invalid active contact index");
  const std::uint64_t contact_index = actives[active_index].contact_index;
  if (contact_index >= detected.size()) tarven_utils::fault("invalid contact index");
  for (const data::ContactRow& row : rows) {
    if (row.row < ctx.unilateral_rows.start) tarven_utils::fault("invalid contact row");
    impulses.push_back(ctx.unilateral_impulse(row.row - ctx.unilateral_rows.start));
  }
  const data::SolvedImpulseKey key = data::solved_impulse_key(detected[contact_index], 0);
  const auto key_of_row = [&](std::size_t k) {
    data::SolvedImpulseKey row_key = key;
    std::get<3>(row_key) = static_cast<std::uint32_t>(rows[k].local_axis);
    return row_key;
  };
  if (solved.assign_if_same_keys(rows.size(), key_of_row, [&](std::size_t k) { return impulses[k]; })) return;
  solved.clear();
  for (std::size_t k = 0; k < rows.size(); ++k) solved.append_ascending(key_of_row(k), impulses[k]);
}

}  // namespace

std::string_view BuildContactConstraints::name() const { return "contact"; }

bool BuildContactConstraints::is_active(const tarvensim_core::model::Model& model) const {
  const auto& options = tarvensim_core::query::query<const tarvensim_core::model::options::Options&>(model.store());
  return !(options.disable_constraints || options.disable_contacts);
}

void BuildContactConstraints::build_constraint_island(tarvensim_core::pipeline::union_::UnionContext& ctx) const {
  const auto* contacts = std::as_const(ctx.world).try_get<data::ContactData>();
  if (contacts == nullptr) return;
  for (const data::Contact& c : contacts->set.contacts) {
    if (c.link_a != 0 && c.link_b != 0) ctx.unite_two_link_constraint(c.link_a, c.link_b);
  }
}

void BuildContactConstraints::build_constraints(plugin::ConstraintBuildContext& ctx) const {
  using tarvensim_core::query::query;
  auto& pipeline = ctx.pipeline_data.ensure<data::ContactPipelineData>();
  pipeline.contact_rows.clear();
  pipeline.row_impulses.clear();
  // The surface velocities serve this step's rows only: emptied (keeping their
  // storage) whatever happens below.
  struct Consume {
    surface_vel::SurfaceVels& surface_vels;
    ~Consume() {
      if (!surface_vels.empty()) surface_vels.clear();
    }
  } consume{pipeline.surface_vels};
  const auto* contacts = std::as_const(ctx.world).try_get<data::ContactData>();
  if (contacts == nullptr) return;
  const auto& axes = query<const tarvensim_core::pipeline::forward::DofWorldAxes&>(std::as_const(ctx.world));
  const auto& [options, chains] =
      query<const tarvensim_core::model::options::Options&, const model::ChainDofs&>(ctx.model.store());
  const auto* contact_model = ctx.model.store().try_get<model::ContactModel>();
  const bool moving_surfaces = contact_model != nullptr && contact_model->surface_velocity;
  const auto& inertias = query<const tarvensim_core::model::link::LinkInertias&>(ctx.model.store(), ctx.world);
  RowWriter writer(ctx, chains, inertias, *contacts, pipeline.constraints, axes, options.safty_damping_clamp,
                   moving_surfaces ? &pipeline.surface_vels : nullptr, pipeline.contact_rows);
  const std::uint64_t active_count = contacts->set.active_contacts.size();
  for (std::uint64_t i = 0; i < active_count; ++i) writer.write(i);
}

void BuildContactConstraints::post_constraint_solved(plugin::ConstraintSolvedContext& ctx) const {
  auto* pipeline = ctx.pipeline_data.data.try_get_mut<data::ContactPipelineData>();
  if (pipeline == nullptr) tarven_utils::fault("Data not found: tarvensim_collision::low::data::ContactPipelineData");
  auto& contacts = tarvensim_core::query::query<data::ContactData&>(ctx.world);
  auto& rows = pipeline->solved_impulse_rows;
  auto& impulses = pipeline->row_impulses;
  rows.clear();
  impulses.clear();
  // Spans: their lengths are read once, not worked out from the vectors' ends for
  // every row (the vectors grown in the loop make the compiler read them again).
  const std::span<const data::ActiveContact> actives = contacts.set.active_contacts;
  const std::span<const data::Contact> detected = contacts.set.contacts;
  const std::span<const data::ContactRow> contact_rows = pipeline->contact_rows;
  auto& solved = contacts.set.solved_impulses;
  if (of_one_contact(contact_rows)) {
    hand_back_one_contact(ctx, contact_rows, actives, detected, impulses, solved);
    return;
  }
  // Each row's order is its index, counted: the rows' length, worked out from the
  // vector's ends, is a division by the record size per row.
  std::uint64_t order = 0;
  for (const data::ContactRow& row : contact_rows) {
    if (row.active_index >= actives.size()) tarven_utils::fault("invalid active contact index");
    const auto& active = actives[row.active_index];
    if (active.contact_index >= detected.size()) tarven_utils::fault("invalid contact index");
    if (row.row < ctx.unilateral_rows.start) tarven_utils::fault("invalid contact row");
    const float impulse = ctx.unilateral_impulse(row.row - ctx.unilateral_rows.start);
    rows.push_back({data::solved_impulse_key(detected[active.contact_index], row.local_axis), order++, impulse});
    impulses.push_back(impulse);
  }
  data::fill_solved_impulses(rows, pipeline->solved_impulse_runs, solved);
  // Fewer keys than rows: rows that share a key all read what the key kept.
  if (solved.size() != rows.size()) {
    for (const data::SolvedImpulseRow& row : rows) impulses[row.order] = solved.find(row.key)->second;
  }
}

}  // namespace tarvensim_collision::low::constraint
