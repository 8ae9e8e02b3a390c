#include "bake/bake_functions.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "binding_kit/arguments.hpp"
#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/path_argument.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "tarven_ibl_baker/bake_map_strict.hpp"
#include "tarvenapp/gs_ibl_baker/run_from_args.hpp"

namespace py = pybind11;

namespace tarvensim_python::bake {

namespace {

// Internal entry points: their docstring is the text signature alone.
constexpr const char* kRunGsIblBakerDoc = "_run_gs_ibl_baker(args)";
constexpr const char* kBakeIblMapDoc = "_bake_ibl_map(input_path, output_path, sample_count=1024)";

/// `bytes` as str; bytes that are not UTF-8 (a path's, say) become U+FFFD.
py::str utf8_text(const std::string& bytes) {
  py::object text = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "replace"));
  if (!text) throw py::error_already_set();
  return py::reinterpret_borrow<py::str>(text);
}

/// RuntimeError with the baker's text, which may quote paths that are not UTF-8.
[[noreturn]] void raise_runtime_error(const std::string& message) {
  PyErr_SetObject(PyExc_RuntimeError, utf8_text(message).ptr());
  throw py::error_already_set();
}

/// The splat environment tool on `args` (its command line without the program name).
void run_gs_ibl_baker(binding_kit::TypedArgument<"Sequence[str]"> args) {
  const std::vector<std::string> arguments = binding_kit::extract_str_list(args, "args");
  auto ran = [&] {
    binding_kit::ReleasedLock released;
    return tarvenapp::gs_ibl_baker::imp::run_from_args(arguments);
  }();
  if (!ran) raise_runtime_error(ran.error());
}

/// Bakes the environment image into the output directory: (diffuse, specular) paths.
binding_kit::TypedArgument<"tuple[str, str]"> bake_ibl_map(binding_kit::PathArg input_path,
                                                            binding_kit::PathArg output_path,
                                                            binding_kit::IntArg sample_count) {
  const std::filesystem::path input = binding_kit::extract_path(input_path, "input_path");
  const std::filesystem::path output = binding_kit::extract_path(output_path, "output_path");
  const std::uint32_t samples = binding_kit::extract_u32(sample_count, "sample_count");
  auto baked = [&] {
    binding_kit::ReleasedLock released;
    return tarven_ibl_baker::bake_map_strict(input, output, samples);
  }();
  if (!baked) raise_runtime_error(baked.error());
  return py::make_tuple(utf8_text(baked->first.native()), utf8_text(baked->second.native()));
}

}  // namespace

void add_bake_functions(py::module_& module) {
  binding_kit::def(module, "_run_gs_ibl_baker", &run_gs_ibl_baker, py::arg("args"), kRunGsIblBakerDoc);
  binding_kit::def(module, "_bake_ibl_map", &bake_ibl_map, py::arg("input_path"), py::arg("output_path"),
                   py::arg("sample_count") = 1024, kBakeIblMapDoc);
}

}  // namespace tarvensim_python::bake
