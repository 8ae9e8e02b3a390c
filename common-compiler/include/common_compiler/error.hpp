#pragma once

// The one error value of every model-loading operation, and the include-cycle
// error of the include stack.

#include <tarven_utils/path.hpp>

#include <filesystem>
#include <string>
#include <variant>

namespace common_compiler::error {

/// A file opened again while it is still being expanded further up the chain.
struct CycleIncludeErr {
  std::string text;

  const std::string& message() const { return text; }
  /// CycleIncludeErr("…").
  std::string debug() const;
};

struct LoadError {
  struct Parse {
    std::string message;
  };
  struct IoError {
    tarven_utils::path::PathError error;
  };
  struct Compile {
    std::string message;
  };
  struct InvalidExtension {
    std::filesystem::path path;
  };
  struct InvalidPath {
    std::filesystem::path path;
    std::string reason;
  };
  struct CycleInclude {
    CycleIncludeErr error;
  };

  std::variant<Parse, IoError, Compile, InvalidExtension, InvalidPath, CycleInclude> value;

  /// The display text: the message, the PathError text, "Invalid extension: {}",
  /// "Invalid path `{}`: {}", or the cycle message.
  std::string message() const;

  /// The structural form: the variant name and its payload, e.g.
  /// CycleInclude(CycleIncludeErr("…")), InvalidPath { path: "…", reason: "…" }.
  std::string debug() const;
};

}  // namespace common_compiler::error
