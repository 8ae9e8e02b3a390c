#include "app_framework/render/shader_registry.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app_framework/render/embedded_shader.hpp"

namespace app_framework::render {

namespace {

std::string canonical_defs(std::vector<std::string> defs) {
  std::sort(defs.begin(), defs.end());
  return fmt::format("{}", fmt::join(defs, ","));
}

}  // namespace

std::string ShaderVariantMissing::message() const {
  return fmt::format("No shader variant was built for module \"{}\", entry \"{}\", defs [{}]",
                     source.module, source.entry, canonical_defs(source.defs));
}

std::expected<std::span<const std::uint32_t>, ShaderVariantMissing> find_shader(
    const ShaderSource& source) {
  const std::string defs = canonical_defs(source.defs);
  for (const EmbeddedShader* shader = embedded_shaders; shader; shader = shader->next) {
    if (source.module == shader->module && source.entry == shader->entry && defs == shader->defs)
      return std::span<const std::uint32_t>(shader->words, shader->word_count);
  }
  return std::unexpected(ShaderVariantMissing{source});
}

}  // namespace app_framework::render
