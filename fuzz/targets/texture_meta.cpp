// Meta files of scene textures: one object-notation text read as the settings of the
// texture loader.

#include <string_view>

#include "render_toolkit/io/image_loader_settings.hpp"
#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/outcome.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto settings = render_toolkit::io::texture::read_settings_meta(text);
  tarven_fuzz::note_outcome(settings ? std::string_view("ok") : std::string_view(settings.error()));
  return 0;
}
