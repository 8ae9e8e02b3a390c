#pragma once

// A stand-in for the desktop's opener: an `xdg-open` script alone on PATH that writes
// its argument count and arguments, a line each, to a file and exits with a chosen
// status. PATH (and LANG, when a test sets it) are put back afterwards.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "velkora_editor_testing/scratch_dir.hpp"

namespace tarven_viewer_test {

/// An environment variable set (or unset) for the object's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (previous_) setenv(name_, previous_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

class StandInOpener {
 public:
  /// Without `installed` PATH holds only an empty directory: no opener is found.
  explicit StandInOpener(int exit_status = 0, bool installed = true) : path_("PATH", dir_.path().string()) {
    if (!installed) return;
    const std::string script = (dir_.path() / "xdg-open").string();
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record_path() << "'\nexit "
                          << exit_status << "\n";
    chmod(script.c_str(), 0755);
  }

  /// The lines the opener wrote: the argument count, then each argument; empty when it
  /// did not run.
  std::vector<std::string> recorded() const {
    std::ifstream in(record_path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string record_path() const { return (dir_.path() / "record").string(); }

  velkora_editor_testing::ScratchDir dir_;
  ScopedEnv path_;
};

}  // namespace tarven_viewer_test
