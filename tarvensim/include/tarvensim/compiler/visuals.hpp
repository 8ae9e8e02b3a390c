#pragma once

// Model modules that belong to no compile step: the scene's render settings and the
// file it came from.

#include <filesystem>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/plugin/module.hpp"
#include "velkora_scene_descriptor/visuals/visual.hpp"

namespace tarvensim::compiler {

/// A copy of the scene's visual settings, probes included.
class Visuals final : public tarvensim_core::anyset::Storable<Visuals, tarvensim_core::plugin::Module> {
public:
  Visuals() = default;
  explicit Visuals(velkora_scene_descriptor::visuals::Visual visual) : visual(std::move(visual)) {}

  velkora_scene_descriptor::visuals::Visual visual;
};

/// The path of the scene file a model was compiled from.
class FileInfo final : public tarvensim_core::anyset::Storable<FileInfo, tarvensim_core::plugin::Module> {
public:
  FileInfo() = default;
  explicit FileInfo(std::filesystem::path path) : path(std::move(path)) {}

  std::filesystem::path path;
};

}  // namespace tarvensim::compiler

TARVEN_TYPE_NAME(tarvensim::compiler::Visuals, "tarvensim::compiler::Visuals");
TARVEN_TYPE_NAME(tarvensim::compiler::FileInfo, "tarvensim::compiler::FileInfo");
