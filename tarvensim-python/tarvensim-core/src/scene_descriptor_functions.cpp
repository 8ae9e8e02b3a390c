/*
 * Turns files, text and MessagePack bytes into Python world drafts, and compiles such a draft into
 * a scene model. The functions share one pattern: arguments become native values while the
 * interpreter lock is held, the slow work runs without it, and the result is wrapped in a Python
 * object once the lock is back. Loader failures come back as values and are thrown only in that
 * last step. Stub records declared beside the functions supply the names and docs used at
 * registration.
 */
#include "scene_descriptor_functions.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include <fmt/core.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/conversion_error.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/signal_watch.hpp"
#include "binding_kit/stub_records.hpp"
#include "model/scene_model.hpp"
#include "tarvensim/loader/scene_format.hpp"
#include "tarvensim/loader/scene_loader.hpp"
#include "velkora_scene_descriptor/world.hpp"
#include "vsd/draft_objects.hpp"
#include "vsd/register.hpp"

namespace py = pybind11;

namespace tarvensim_python {

namespace {

using tarvensim::loader::LoadError;
using tarvensim::loader::SceneFormat;
using velkora_scene_descriptor::World;

/// A loaded world as a new draft; a load error is raised as RuntimeError with its text.
py::object world_draft(std::expected<World, LoadError> loaded) {
  // Checked before the dereference below, which is valid only for a successful load. Both the
  // throw and the draft's creation happen after the released section, as making Python objects
  // needs the lock.
  if (!loaded) throw std::runtime_error(loaded.error().message());
  return vsd::draft_object(*loaded);
}

// The readers and the compile run without the interpreter lock; they cannot stop
// midway, so a signal that came meanwhile raises once they return.

py::object from_mjcf_urdf_file(py::handle path) {
  // Converted before the lock is released, since reading a Python path object needs it. The lambda
  // below captures this local by reference, which holds because the call finishes before the
  // function returns.
  const std::filesystem::path given = binding_kit::extract_path(path, "path");
  return world_draft(
      binding_kit::run_released_then_check([&] { return tarvensim::loader::VsdLoaderFromFile{given}.try_load(); }));
}

/// The format named case-insensitively by `name`: "mjcf", "urdf" or "vsd".
SceneFormat text_format(const std::string& name) {
  // Lower-casing works on a copy so that the error can quote the caller's spelling: "URDF" becomes
  // "urdf" and matches, while "Xml" fails with "Invalid input format:Xml, ...".
  std::string lower = name;
  // The parameter is unsigned char because `std::tolower` is undefined for negative values other
  // than EOF, and bytes of non-ASCII UTF-8 text are negative where char is signed.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "mjcf") return SceneFormat::Mjcf;
  if (lower == "urdf") return SceneFormat::Urdf;
  if (lower == "vsd") return SceneFormat::Vsd;
  throw std::runtime_error(fmt::format("Invalid input format:{}, only `mjcf`,`urdf`,`vsd` are allowed", name));
}

// Arguments are checked in the order string, format, file_path, so an unknown format is reported
// before an unusable path. The text is copied into a native string, which the reader can use
// without the lock.
py::object from_str(py::handle string, py::handle format, py::handle file_path) {
  const std::string text = binding_kit::extract_str(string, "string");
  const SceneFormat scene_format = text_format(binding_kit::extract_str(format, "format"));
  const std::optional<std::filesystem::path> source = binding_kit::extract_optional_path(file_path, "file_path");
  return world_draft(binding_kit::run_released_then_check(
      [&] { return tarvensim::loader::VsdLoaderFromBuf{source, text, scene_format}.try_load(); }));
}

// Unlike `from_str`, this reads the caller's buffer in place, and the path is required.
py::object from_msgpack(py::handle data, py::handle file_path) {
  // Only bytes and its subclasses pass. A bytearray is refused: another thread could resize it
  // during the unlocked read and leave the span below dangling.
  if (!PyBytes_Check(data.ptr())) {
    binding_kit::throw_expected(data, "bytes", "data");
  }
  const std::filesystem::path source = binding_kit::extract_path(file_path, "file_path");
  // The unchecked macros rely on the type test above. The pointer and size are taken while the
  // lock is still held.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(data.ptr()));
  const std::span<const std::uint8_t> buf(bytes, static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr())));
  // The bytes object, held by the caller, is immutable: it is read without the lock.
  return world_draft(binding_kit::run_released_then_check(
      [&] { return tarvensim::loader::VsdLoaderFromMsgpack{source, buf}.try_load(); }));
}

// Takes the opposite direction to the readers: a Python draft goes in and a native model comes
// out, wrapped for Python.
py::object build(py::handle world) {
  if (!vsd::is_instance<World>(world)) {
    // The conversion error is thrown inside the wrapper so that it is tied to the argument name
    // `world`.
    binding_kit::with_argument_name("world", [&] { binding_kit::throw_cannot_convert(world, "World"); });
  }
  // The draft is read into a local native world under the lock. The compile then consumes this
  // local by move, so it never has to go back to the Python object while other threads run.
  World native = vsd::draft_to_native<World>(world);
  auto model = binding_kit::run_released_then_check(
      [&] { return tarvensim::loader::SceneLoaderFromVsd{std::move(native)}.try_load(); });
  // The loader's message is passed on without a prefix, unlike the "failed to load scene, " that
  // the top-level loads put in front.
  if (!model) throw std::runtime_error(model.error().message());
  // The model is moved out of the result, which must not be read afterwards.
  return model::PySceneModel::new_py_object(std::move(*model));
}

using binding_kit::FunctionStub;
using binding_kit::StubArgument;
using binding_kit::StubRegistration;

constexpr StubArgument kFilePathArguments[] = {{"path"}};
// Defaults are written as Python source text, hence the inner quotes around mjcf. They are
// repeated as real values in `fill_vsd`, and the two have to agree.
constexpr StubArgument kStrArguments[] = {{"string"}, {"format", "\"mjcf\""}, {"file_path", "None"}};
// No default for `file_path` here, matching its plain `py::arg` in `fill_vsd`.
constexpr StubArgument kMsgpackArguments[] = {{"data"}, {"file_path"}};
constexpr StubArgument kBuildArguments[] = {{"world"}};

constexpr FunctionStub kFromFileStub{
    "tarvensim.vsd", "_from_mjcf_urdf_file", kFilePathArguments, "World",
    "_from_mjcf_urdf_file(path)\nReads the model file at `path` into a world; its extension picks the reader\n"
    "(MJCF, URDF or a scene-descriptor file).\n\n"
    "Other Python threads run while it reads; a signal (Ctrl-C) that comes meanwhile\n"
    "raises once it has finished.\n\n"
    "Args:\n    path (str or os.PathLike): The file's path.\n\n"
    "Returns:\n    World: The world the file describes."};
constexpr FunctionStub kFromStrStub{
    "tarvensim.vsd", "from_str", kStrArguments, "World",
    "from_str(string, format=\"mjcf\", file_path=None)\nReads a world from text.\n\n"
    "Other Python threads run while it reads; a signal (Ctrl-C) that comes meanwhile\n"
    "raises once it has finished.\n\n"
    "Args:\n    string (str): The model text.\n"
    "    format (str): \"mjcf\", \"urdf\" or \"vsd\" (a scene description in JSON), in any case.\n"
    "    file_path (str or os.PathLike, optional): The file the text came from; relative\n"
    "        asset paths are resolved from its folder. A scene description needs it.\n\n"
    "Returns:\n    World: The world the text describes."};
constexpr FunctionStub kFromMsgpackStub{
    "tarvensim.vsd", "from_msgpack", kMsgpackArguments, "World",
    "from_msgpack(data, file_path)\nReads a world from a scene description in MessagePack.\n\n"
    "Other Python threads run while it reads; a signal (Ctrl-C) that comes meanwhile\n"
    "raises once it has finished.\n\n"
    "Args:\n    data (bytes): The MessagePack bytes.\n"
    "    file_path (str or os.PathLike): The file the bytes came from; relative asset paths\n"
    "        are resolved from its folder.\n\n"
    "Returns:\n    World: The world the bytes describe."};
constexpr FunctionStub kBuildStub{
    "tarvensim.vsd", "build", kBuildArguments, "tarvensim.SceneModel",
    "build(world)\nCompiles a world into a model ready for simulation; relative asset paths are\n"
    "resolved from the folder of its `source_path`.\n\n"
    "Other Python threads run while it compiles; a signal (Ctrl-C) that comes meanwhile\n"
    "raises once it has finished.\n\n"
    "Args:\n    world (World): The world to compile (left unchanged).\n\n"
    "Returns:\n    SceneModel: The compiled model."};

// These objects exist for their constructors, which run during static initialization, before
// `fill_vsd` is called on the module.
const StubRegistration kFromFileRegistration(kFromFileStub);
const StubRegistration kFromStrRegistration(kFromStrStub);
const StubRegistration kFromMsgpackRegistration(kFromMsgpackStub);
const StubRegistration kBuildRegistration(kBuildStub);

}  // namespace

void fill_vsd(py::module_& vsd) {
  binding_kit::def(vsd, kFromFileStub.name, &from_mjcf_urdf_file, py::arg("path"), kFromFileStub.doc);
  // The third value of `arg_v` is the text shown in the signature, so help displays "mjcf" in
  // quotes just as the stub record does.
  binding_kit::def(vsd, kFromStrStub.name, &from_str, py::arg("string"),
                   py::arg_v("format", py::str("mjcf"), "\"mjcf\""), py::arg_v("file_path", py::none(), "None"),
                   kFromStrStub.doc);
  binding_kit::def(vsd, kFromMsgpackStub.name, &from_msgpack, py::arg("data"), py::arg("file_path"),
                   kFromMsgpackStub.doc);
  binding_kit::def(vsd, kBuildStub.name, &build, py::arg("world"), kBuildStub.doc);
  // The functions above take handles and return plain Python objects, so their bindings do not
  // need the classes to be registered first.
  vsd::register_classes(vsd);
}

}  // namespace tarvensim_python
