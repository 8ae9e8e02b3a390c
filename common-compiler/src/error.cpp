/*
 * Turns a load error into text in two ways: message() for display and debug() for the structural
 * form with quoted payloads. Both visit the variant with one lambda per alternative, so a new
 * alternative does not compile until each of them has a case for it.
 */
#include "common_compiler/error.hpp"

#include <tarven_utils/text.hpp>
#include <tarven_utils/utf8.hpp>

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"

namespace common_compiler::error {
namespace {

// A native POSIX path is bytes that need not be UTF-8, so it is converted before it goes into a
// text; the result is for reading, not for opening the file.
std::string path_text(const std::filesystem::path& path) { return tarven_utils::text::utf8_lossy(path.native()); }

using tarven_utils::Overloaded;

}  // namespace

std::string CycleIncludeErr::debug() const { return fmt::format("CycleIncludeErr({})", tarven_utils::text::debug(text)); }

std::string LoadError::message() const {
  return std::visit(Overloaded{
                        [](const Parse& e) { return e.message; },
                        [](const IoError& e) { return e.error.message(); },
                        [](const Compile& e) { return e.message; },
                        [](const InvalidExtension& e) { return fmt::format("Invalid extension: {}", path_text(e.path)); },
                        [](const InvalidPath& e) { return fmt::format("Invalid path `{}`: {}", path_text(e.path), e.reason); },
                        [](const CycleInclude& e) { return e.error.message(); },
                    },
                    value);
}

// The local using declaration hides the member of the same name, so debug(...) in the lambdas
// quotes a string instead of naming this method.
std::string LoadError::debug() const {
  using tarven_utils::text::debug;
  return std::visit(
      Overloaded{
          [](const Parse& e) { return fmt::format("Parse({})", debug(e.message)); },
          [](const IoError& e) {
            // Doubled braces are fmt's escape for literal ones: IoError(PathError { path: "a.stl",
            // ... }).
            return fmt::format("IoError(PathError {{ path: {}, e: {}, desc: {} }})", debug(path_text(e.error.path)),
                               debug(e.error.e.text), debug(e.error.desc));
          },
          [](const Compile& e) { return fmt::format("Compile({})", debug(e.message)); },
          [](const InvalidExtension& e) { return fmt::format("InvalidExtension({})", debug(path_text(e.path))); },
          [](const InvalidPath& e) {
            return fmt::format("InvalidPath {{ path: {}, reason: {} }}", debug(path_text(e.path)), debug(e.reason));
          },
          [](const CycleInclude& e) { return fmt::format("CycleInclude({})", e.error.debug()); },
      },
      value);
}

}  // namespace common_compiler::error
