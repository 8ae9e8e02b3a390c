/*
 * Exposes to Python a call that runs a script on a second thread while the calling thread stays
 * free to serve rendering. The binding turns its Python arguments into C++ strings, gives up the
 * interpreter lock and hands run_script to the render library's main-thread loop. One stub record
 * supplies the name and docstring for both the binding and the registration made at static
 * initialization.
 */
#include "launcher/launcher_functions.hpp"

#include <string>
#include <vector>

#include "binding_kit/arguments.hpp"
#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/path_argument.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/stub_records.hpp"
#include "binding_kit/typed_argument.hpp"
#include "launcher/run_script.hpp"
#include "tarven_render/main_thread/main_thread.hpp"

namespace py = pybind11;

namespace tarvensim_python::launcher {

namespace {

constexpr const char* kRunWithRenderMainThreadDoc = R"(_run_with_render_main_thread(script_path, args)
Run a Python script with the main thread reserved for rendering.

Used by the `tvpython` launcher on macOS, whose window system requires the event
loop to be created on the main thread: the script runs on a second thread, and a
render window it opens is served from the main thread.

Args:
    script_path: path of the Python script to run.
    args: the script's command-line arguments, which become `sys.argv`.

The call blocks the main thread until the script creates a `RenderApp` (the
renderer then takes the main thread over) or the script completes without
creating one.
)";

/// The script on a worker thread while this (the main) thread waits for the render
/// service's job, runs it when one comes, and returns once the script has ended. A
/// fault of the service leaves the call with that fault.
void run_with_render_main_thread(binding_kit::PathArg script_path, binding_kit::TypedArgument<"Sequence[str]"> args) {
  // Both conversions read Python objects, so they come before the lock is released; the job below
  // captures only C++ strings.
  std::string path = binding_kit::extract_path(script_path, "script_path").string();
  std::vector<std::string> argv = binding_kit::extract_str_list(args, "args");
  // run_script takes the lock on its own thread, so holding it here while this call waits would
  // leave the two waiting on each other.
  binding_kit::ReleasedLock released;
  tarven_render::main_thread::run_with_main_thread(
      [path = std::move(path), argv = std::move(argv)] { run_script(path, argv); });
}

constexpr binding_kit::StubArgument kArguments[] = {{"script_path"}, {"args"}};
constexpr binding_kit::FunctionStub kRunWithRenderMainThreadStub{
    "tarvensim", "_run_with_render_main_thread", kArguments, "None", kRunWithRenderMainThreadDoc};
const binding_kit::StubRegistration kRunWithRenderMainThreadRegistration(kRunWithRenderMainThreadStub);

}  // namespace

// The argument names are spelled here and again in kArguments, so a rename must change both.
void register_launcher_functions(py::module_& module) {
  binding_kit::def(module, kRunWithRenderMainThreadStub.name, &run_with_render_main_thread, py::arg("script_path"),
                   py::arg("args"), kRunWithRenderMainThreadStub.doc);
}

}  // namespace tarvensim_python::launcher
