#include "low/conversions.hpp"
#include "low/model_properties.hpp"
#include "low/records.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_tendon/low/model/tendon_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

using tarvensim_tendon::low::model::TendonModel;

// One record per entry of the tendon model's list `member`, made by `make`; a
// model without tendons gives an empty list.
template <class Member, class Make>
py::list tendon_list(const PyLowSceneModel& low, Member member, Make make) {
  py::list out;
  const TendonModel* tendons = compiled_model(low).store().try_get<TendonModel>();
  if (tendons == nullptr) return out;
  for (const auto& entry : tendons->*member) out.append(make(entry));
  return out;
}

}  // namespace

void add_tendon_properties(LowSceneModelClass& cls) {
  namespace tm = tarvensim_tendon::low::model;
  cls.def_property_readonly(
      "dof_tendons",
      [](const PyLowSceneModel& self) {
        return tendon_list(self, &TendonModel::dof_tendons, [](const tm::DofTendon& tendon) {
          py::list nodes;
          for (const tm::DofTendonNode& node : tendon.nodes) {
            nodes.append(make_record<DofTendonNodeRecord>(py::int_(node.dof_pos_index), py::int_(node.dof_vel_index),
                                                          py::float_(node.weight)));
          }
          return make_record<DofTendonRecord>(nodes);
        });
      },
      "List[DofTendon]: Return all DoF tendons.");
  cls.def_property_readonly(
      "tendon_springs",
      [](const PyLowSceneModel& self) {
        return tendon_list(self, &TendonModel::tendon_springs, [](const tm::TendonSpring& spring) {
          return make_record<TendonSpringRecord>(py::int_(spring.tendon_index), py::float_(spring.target_length),
                                                 py::float_(spring.stiffness));
        });
      },
      "List[TendonSpring]: Return all tendon springs.");
  cls.def_property_readonly(
      "tendon_dampers",
      [](const PyLowSceneModel& self) {
        return tendon_list(self, &TendonModel::tendon_dampers, [](const tm::TendonDamper& damper) {
          return make_record<TendonDamperRecord>(py::int_(damper.tendon_index), py::float_(damper.damping));
        });
      },
      "List[TendonDamper]: Return all tendon dampers.");
  cls.def_property_readonly(
      "tendon_limits",
      [](const PyLowSceneModel& self) {
        return tendon_list(self, &TendonModel::tendon_limits, [](const tm::TendonLimitConstraint& limit) {
          return make_record<TendonLimitConstraintRecord>(py::int_(limit.tendon_index), py::float_(limit.lower),
                                                          py::float_(limit.upper), force_desc(limit.limit_force));
        });
      },
      "List[TendonLimitConstraint]: Return all tendon limit constraints.");
  cls.def_property_readonly(
      "tendon_frictionloss_constraints",
      [](const PyLowSceneModel& self) {
        return tendon_list(
            self, &TendonModel::tendon_frictionloss_constraints, [](const tm::TendonFrictionlossConstraint& loss) {
              return make_record<TendonFrictionlossConstraintRecord>(py::int_(loss.tendon_index),
                                                                     py::float_(loss.frictionloss),
                                                                     py::float_(loss.damping),
                                                                     py::float_(loss.impedance));
            });
      },
      "List[TendonFrictionlossConstraint]: Return all tendon frictionloss constraints.");
}

}  // namespace tarvensim_python::low
