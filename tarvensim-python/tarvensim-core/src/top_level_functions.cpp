/*
 * Provides the package's module-level functions for loading a model, stepping it and asking for
 * its float type. Both loads extract native arguments, work without the interpreter lock and pass
 * through one helper that raises or wraps the result. The two simulation calls share a template
 * that checks its arguments and hands them to the chosen action. Stub records feed the
 * registration at the end.
 */
#include "top_level_functions.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "binding_kit/arguments.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/signal_watch.hpp"
#include "binding_kit/stub_records.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "model/scene_model.hpp"
#include "model/stepping.hpp"
#include "model/stepping_docs.hpp"
#include "model_loading.hpp"

namespace py = pybind11;

namespace tarvensim_python {

namespace {

using data::PySceneData;
using model::PySceneModel;

// Shared end of both loads, run with the lock held because it creates a Python object. An error
// text of "bad joint" is raised as "failed to load scene, bad joint". On success the model is
// moved out of the result, not copied.
py::object scene_model_or_raise(std::expected<tarvensim_core::model::Model, std::string> loaded) {
  if (!loaded) throw std::runtime_error("failed to load scene, " + loaded.error());
  return PySceneModel::new_py_object(std::move(*loaded));
}

// The loads read and compile without the interpreter lock; they cannot stop midway, so a
// signal that came meanwhile raises once they return.

py::object load_model_from_file(py::handle path) {
  // A path that cannot be converted raises here, without the "failed to load scene" prefix, since
  // loading has not begun.
  const std::filesystem::path given = binding_kit::extract_path(path, "path");
  return scene_model_or_raise(binding_kit::run_released_then_check([&] {
    std::error_code error;
    // Resolves relative parts and symbolic links, so a link a.xml to /models/b.xml is loaded as
    // /models/b.xml. The error_code overload does not throw for a missing file; the path as given
    // is then used, and the loader reports the problem in its own words.
    std::filesystem::path canonical = std::filesystem::canonical(given, error);
    return load_model_file(error ? given : canonical);
  }));
}

py::object load_mjcf_str(py::handle mjcf) {
  // An owned copy of the text, so the unlocked compile does not depend on the Python string.
  const std::string text = binding_kit::extract_str(mjcf, "mjcf");
  return scene_model_or_raise(binding_kit::run_released_then_check([&] { return load_mjcf_text(text); }));
}

// The action is a template argument, so each instance is an ordinary function whose address can be
// bound, with no captured state.
template <void (*Action)(const PySceneModel&, const PySceneData&)>
void run_on(binding_kit::SceneModelArg model, binding_kit::SceneDataArg data) {
  // The model is checked before the data, so a call with both wrong complains about `model`. The
  // references point into the Python objects the caller passes and are used only during the call.
  const auto& scene_model = binding_kit::extract_instance<PySceneModel>(model, "model");
  const auto& scene_data = binding_kit::extract_instance<PySceneData>(data, "data");
  Action(scene_model, scene_data);
}

using binding_kit::FunctionStub;
using binding_kit::StubArgument;
using binding_kit::StubRegistration;

constexpr StubArgument kPathArguments[] = {{"path"}};
constexpr StubArgument kMjcfArguments[] = {{"mjcf"}};
// Shared by `step` and `forward_kinematic`, which have the same signature; changing it affects
// both stubs.
constexpr StubArgument kModelDataArguments[] = {{"model"}, {"data"}};

constexpr FunctionStub kLoadModelStub{
    "tarvensim", "_load_model_from_mjcf_urdf_file", kPathArguments, "SceneModel",
    "_load_model_from_mjcf_urdf_file(path)\nLoads and compiles the model file at `path`; its extension picks the\n"
    "reader (MJCF, URDF, a USD stage (.usd, .usda, .usdc) or a scene-descriptor file).\n\n"
    "Other Python threads run while it works; a signal (Ctrl-C) that comes meanwhile\n"
    "raises once it has finished.\n\n"
    "Args:\n    path (str | os.PathLike[str]): the file's path.\n\n"
    "Returns:\n    SceneModel: the compiled model.\n\n"
    "Raises:\n    ValueError: the path holds a NUL byte (\"embedded null byte\").\n"
    "    RuntimeError: the file cannot be read or compiled (\"failed to load scene, ...\")."};
constexpr FunctionStub kLoadMjcfStub{
    "tarvensim", "load_mjcf_str", kMjcfArguments, "SceneModel",
    "load_mjcf_str(mjcf)\nCompiles MJCF text.\n\n"
    "Other Python threads run while it works; a signal (Ctrl-C) that comes meanwhile\n"
    "raises once it has finished.\n\n"
    "Args:\n    mjcf (str): the MJCF XML.\n\nReturns:\n    SceneModel: the compiled model.\n\n"
    "Raises:\n    RuntimeError: the text cannot be compiled (\"failed to load scene, ...\")."};
// `data()` drops the length, so the doc text has to be zero-terminated.
constexpr FunctionStub kStepStub{"tarvensim", "step", kModelDataArguments, "None",
                                 model::stepping_docs::kStepFunction.data()};
constexpr FunctionStub kForwardKinematicStub{"tarvensim", "forward_kinematic", kModelDataArguments, "None",
                                             model::stepping_docs::kForwardKinematicFunction.data()};
// The empty braces stand for no arguments. The "float32" in this doc is separate from the value
// returned in `add_model_functions`; change both together.
constexpr FunctionStub kRealDtypeStub{
    "tarvensim", "real_dtype", {}, "str",
    "real_dtype()\nThe NumPy dtype name of every float exchanged with the simulation.\n\n"
    "Returns:\n    str: \"float32\"."};

// Constructed during static initialization, so the stubs are recorded whether or not the module
// setup below has run.
const StubRegistration kLoadModelRegistration(kLoadModelStub);
const StubRegistration kLoadMjcfRegistration(kLoadMjcfStub);
const StubRegistration kStepRegistration(kStepStub);
const StubRegistration kForwardKinematicRegistration(kForwardKinematicStub);
const StubRegistration kRealDtypeRegistration(kRealDtypeStub);

}  // namespace

void add_model_functions(py::module_& module) {
  binding_kit::def(module, kLoadModelStub.name, &load_model_from_file, py::arg("path"), kLoadModelStub.doc);
  binding_kit::def(module, kLoadMjcfStub.name, &load_mjcf_str, py::arg("mjcf"), kLoadMjcfStub.doc);
  // The Python name and the action are paired only here: a mismatch would still compile, because
  // both instances have the same type.
  binding_kit::def(module, kStepStub.name, &run_on<&model::step>, py::arg("model"), py::arg("data"), kStepStub.doc);
  binding_kit::def(module, kForwardKinematicStub.name, &run_on<&model::forward_kinematic>, py::arg("model"),
                   py::arg("data"), kForwardKinematicStub.doc);
  // pybind11 turns the returned C string into a Python str.
  binding_kit::def(
      module, kRealDtypeStub.name, [] { return "float32"; }, kRealDtypeStub.doc);
}

}  // namespace tarvensim_python
