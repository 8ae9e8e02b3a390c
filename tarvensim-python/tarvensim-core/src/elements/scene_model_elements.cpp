#include "elements/scene_model_elements.hpp"

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include <pybind11/pybind11.h>

#include "binding_kit/element_key.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/element_lists.hpp"
#include "elements/element_support.hpp"
#include "model/scene_model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_hl::model::apparent::ApparentModel;
using HandlesOf = model::KindHandles (*)(const py::object&);

const ApparentModel& apparent_of(const py::object& model) {
  return scene_model_of(model).model().store().get<ApparentModel>();
}

/// The object a name of `names` or a model-wide index selects, or None.
py::object find(py::handle key, std::string_view argument, const std::map<std::string, std::uint64_t>& names,
                const model::KindHandles& objects) {
  const binding_kit::ElementKey parsed = binding_kit::element_key(key, argument);
  std::size_t index = 0;
  if (const auto* name = std::get_if<std::string>(&parsed)) {
    const auto found = names.find(*name);
    if (found == names.end()) return py::none();
    index = static_cast<std::size_t>(found->second);
  } else {
    index = std::get<std::size_t>(parsed);
  }
  if (index >= objects.size()) return py::none();
  return objects[index];
}

void def_list(binding_kit::class_<model::PySceneModel>& cls, const char* list_name, const char* count_name,
              HandlesOf handles_of, const char* list_doc, const char* count_doc) {
  cls.def_property_readonly(
      list_name, [handles_of](const py::object& model) { return handles_of(model).list(); }, list_doc);
  if (count_name != nullptr) {
    cls.def_property_readonly(
        count_name, [handles_of](const py::object& model) { return handles_of(model).size(); }, count_doc);
  }
}

}  // namespace

void add_scene_model_elements() {
  auto cls = py::reinterpret_borrow<binding_kit::class_<model::PySceneModel>>(py::type::of<model::PySceneModel>());
  def_list(
      cls, "bodies", nullptr, &body_handles,
      "List[Body]: The list of all bodies in the model: a body is an articulated unit with its\n"
      "own base (a floating base or the world), not an MJCF body.",
      nullptr);
  def_list(
      cls, "joints", nullptr, &joint_handles, "List[Joint]: The list of all joints in the model (floating bases are not joints).", nullptr);
  def_list(
      cls, "floating_bases", "num_floating_bases", &floating_base_handles,
      "List[FloatingBase]: The list of all floating bases in the model.",
      "int: The number of floating bases in the model.");
  def_list(
      cls, "keyframes", "num_keyframes", &keyframe_handles,
      "List[Keyframe]: The list of all keyframes in the model.", "int: The number of keyframes in the model.");
  cls.def(
      "get_body",
      [](const py::object& model, py::handle key) {
        return find(key, "key", apparent_of(model).body_names, body_handles(model));
      },
      py::arg("key"), "get_body($self, key)\nThe body of a name or an index, or None.\n\n"
          "Args:\n    key (str or int): the name, or the index counted from 0.\n\n"
          "Returns:\n    Optional[Body]: the body; None for a name no body has or an index past the last.");
  cls.def(
      "get_joint",
      [](const py::object& model, py::handle key) {
        return find(key, "key", apparent_of(model).joint_names, joint_handles(model));
      },
      py::arg("key"), "get_joint($self, key)\nThe joint of a name or an index, or None.\n\n"
          "Args:\n    key (str or int): the name, or the index counted from 0.\n\n"
          "Returns:\n    Optional[Joint]: the joint; None for a name no joint has or an index past the last.");
  cls.def(
      "get_floating_base",
      [](const py::object& model, py::handle arg) {
        return find(arg, "arg", apparent_of(model).floating_base_names, floating_base_handles(model));
      },
      py::arg("arg"),
      "get_floating_base($self, arg)\nThe floating base of a name or an index, or None.\n\n"
      "Args:\n    arg (str or int): the name, or the index counted from 0.\n\n"
      "Returns:\n    Optional[FloatingBase]: the floating base; None for a name no floating base has or an index past "
      "the last.");
}

}  // namespace tarvensim_python::elements
