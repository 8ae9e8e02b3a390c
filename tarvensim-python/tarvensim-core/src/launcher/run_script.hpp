#pragma once

// The user's script as the launcher runs it, on a thread that holds no interpreter lock
// when it starts.

#include <string>
#include <vector>

namespace tarvensim_python::launcher {

/// Takes the interpreter lock and runs the script at `script_path` as `__main__`
/// (runpy.run_path), with `sys.argv` set to `args` and the script's directory first on
/// `sys.path`, so that it imports the modules beside it. An exception of the script is
/// printed with its traceback on standard error, as the interpreter prints an uncaught
/// one (a SystemExit ends the process with its code), and the run ends normally. A
/// setup step that fails faults with its step's message ("Failed to import runpy", ...).
void run_script(const std::string& script_path, const std::vector<std::string>& args);

}  // namespace tarvensim_python::launcher
