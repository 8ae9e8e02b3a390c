#pragma once

// SPIR-V compiled at build time (cmake/TarvenShaders.cmake) joins this list while the
// program starts; the shader registry (shader_registry.hpp) looks variants up in it.

#include <cstddef>
#include <cstdint>

namespace app_framework::render {

struct EmbeddedShader;

/// The newest embedded shader; constant-initialised, so it is ready before any joins.
inline const EmbeddedShader* embedded_shaders = nullptr;

struct EmbeddedShader {
  const char* module;  ///< e.g. "app_framework/render/fullscreen"
  const char* entry;
  const char* defs;  ///< sorted, comma-separated: "A,B=2"
  const std::uint32_t* words;
  std::size_t word_count;
  const EmbeddedShader* next;

  EmbeddedShader(const char* module_, const char* entry_, const char* defs_,
                 const std::uint32_t* words_, std::size_t word_count_)
      : module(module_), entry(entry_), defs(defs_), words(words_), word_count(word_count_),
        next(embedded_shaders) {
    embedded_shaders = this;
  }
};

}  // namespace app_framework::render
