/*
 * Words the errors with which decompose_path can refuse a run before it reads any source file. The
 * visitor has one lambda per alternative, so a new alternative without its own lambda fails to
 * compile.
 */
#include "tarvensim_coacd/bake/report.hpp"

#include <fmt/format.h>

#include "tarven_utils/overloaded.hpp"

namespace tarvensim_coacd::bake {
namespace {

using tarven_utils::Overloaded;

}  // namespace

std::string DecomposeError::message() const {
  return std::visit(
      Overloaded{
          [](const DirectoryInputFileOutput& e) {
            return fmt::format("directory input cannot target explicit file '{}'; pass a directory output instead",
                               e.output);
          },
          [](const UnsupportedOutputExtension& e) {
            // The text supplies the dot itself, so an extension stored as "ply" reads '.ply'.
            return fmt::format(
                "output '{}' has unsupported extension '.{}'; only .obj and .stl are supported for explicit file "
                "output",
                e.output, e.extension);
          },
      },
      static_cast<const variant&>(*this));
}

}  // namespace tarvensim_coacd::bake
