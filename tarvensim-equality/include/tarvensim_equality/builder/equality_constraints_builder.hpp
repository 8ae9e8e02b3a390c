#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"

namespace tarvensim_equality::builder {

/// Compile step of the equality constraints. After `CompileSites` and
/// `CompileLinkTree` it turns the scene's connects, welds and joint couplings into
/// `EqualityModel` (names resolved to low-level bodies, joints and anchors in their
/// low-level frames) and, when there is at least one record, registers
/// `BuildEqualityConstraints`; `enabled` is then (not `disable_equality`), false
/// for a scene without records.
///
/// Refused, as `InvalidScene` errors: "invalid link name: {}", "Site {} not found",
/// "Joint name: '{}' not found in the model", "only 1-dof joint is supported in
/// joint equality" (a ball joint), "Joint '{}' has no degree of freedom in the
/// model" (a joint the low-level scene does not keep), a force model the rows
/// cannot evaluate (`check_force_model`, and an impedance outside (0, 1] or a
/// negative damping: "Invalid force model of {owner}: ..."), values that are not
/// finite ("Invalid {field} of {owner}: {values} is not finite") and a weld
/// `relative_pose` whose quaternion has zero length ("Invalid relative_pose of
/// {owner}: its quaternion has zero length").
class EqualityConstraintsBuilder final : public tarvensim_hl::vsd2model::PluginBase<EqualityConstraintsBuilder> {
public:
  /// `CompileSites`, then `CompileLinkTree`.
  std::vector<tarvensim_hl::vsd2model::PluginDependency> deps() const override;
  tarvensim_hl::vsd2model::BuildResult build(tarvensim_hl::vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_equality::builder

TARVEN_TYPE_NAME(tarvensim_equality::builder::EqualityConstraintsBuilder,
                 "tarvensim_equality::builder::EqualityConstraintsBuilder");
