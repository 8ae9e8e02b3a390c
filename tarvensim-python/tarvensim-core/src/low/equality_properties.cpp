#include "low/conversions.hpp"
#include "low/model_properties.hpp"
#include "low/records.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_equality/low/model/equality_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

namespace em = tarvensim_equality::low::model;

// One record per entry of the equality model's list `member`; a model without
// equality constraints gives an empty list.
template <class Member, class Make>
py::list equality_list(const PyLowSceneModel& low, Member member, Make make) {
  py::list out;
  const em::EqualityModel* equalities = compiled_model(low).store().try_get<em::EqualityModel>();
  if (equalities == nullptr) return out;
  for (const auto& entry : equalities->*member) out.append(make(entry));
  return out;
}

py::object entity_of(const em::Entity& e) { return entity(!e.is_mocap(), e.index); }

py::list vector3(const Eigen::Vector3f& v) { return float_list({v.data(), 3}); }

}  // namespace

void add_equality_properties(LowSceneModelClass& cls) {
  cls.def_property_readonly(
      "equality_joints",
      [](const PyLowSceneModel& self) {
        return equality_list(self, &em::EqualityModel::equality_joints, [](const em::LowEqualityJoint& eq) {
          return make_record<EqualityJointRecord>(py::bool_(eq.active), py::int_(eq.joint_a),
                                                  eq.joint_b ? py::object(py::int_(*eq.joint_b)) : py::object(py::none()),
                                                  force_desc(eq.force_model), float_list(eq.polycoeff));
        });
      },
      "List[EqualityJoint]: Return all joint equality constraints.");
  cls.def_property_readonly(
      "equality_connects",
      [](const PyLowSceneModel& self) {
        return equality_list(self, &em::EqualityModel::equality_connects, [](const em::LowEqualityConnect& eq) {
          return make_record<EqualityConnectRecord>(py::bool_(eq.active), entity_of(eq.entity_a),
                                                    entity_of(eq.entity_b), force_desc(eq.force_model),
                                                    vector3(eq.anchor_a), vector3(eq.anchor_b));
        });
      },
      "List[EqualityConnect]: Return all equality connect constraints.");
  cls.def_property_readonly(
      "equality_welds",
      [](const PyLowSceneModel& self) {
        return equality_list(self, &em::EqualityModel::equality_welds, [](const em::LowEqualityWeld& eq) {
          return make_record<EqualityWeldRecord>(py::bool_(eq.active), entity_of(eq.entity_a), entity_of(eq.entity_b),
                                                 force_desc(eq.force_model), vector3(eq.anchor_a),
                                                 vector3(eq.anchor_b), float_list(eq.relative_rotation),
                                                 py::float_(eq.torque_scale));
        });
      },
      "List[EqualityWeld]: Return all weld equality constraints.");
}

}  // namespace tarvensim_python::low
