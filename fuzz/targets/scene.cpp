// The whole path from bytes to a steppable model: a scene file (MJCF, URDF, scene
// descriptor or composition in JSON or MessagePack) read into a World with its includes,
// then compiled with its mesh and height-field files, all taken from the input's files.
// A main file named by the input takes its format from its extension; an unnamed one is
// recognised by its first bytes.

#include <optional>
#include <string_view>
#include <utility>

#include <tarvensim/compiler/compile_vsd.hpp>
#include <tarvensim/loader/asset_loader.hpp>
#include <tarvensim/loader/scene_loader.hpp>

#include "tarven_fuzz/entry.hpp"
#include "tarven_fuzz/file_set.hpp"
#include "tarven_fuzz/outcome.hpp"

namespace {

using tarvensim::loader::SceneFormat;

/// The asset loader of the compile: the input's files instead of the file system.
struct InputAssets {
  tarvensim::loader::ByteMap files;
  std::filesystem::path base_dir;

  std::expected<tarvensim::loader::AssetLoadOutput, common_compiler::error::LoadError> load_asset(
      velkora_scene_descriptor::assets::AssetSpecs assets) && {
    return tarvensim::loader::load_asset_from_buf(std::move(assets), files, std::move(base_dir));
  }
};

SceneFormat sniff_format(std::string_view bytes) {
  const std::size_t start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return SceneFormat::Vsd;
  if (bytes[start] == '<') return bytes.find("<robot") != std::string_view::npos ? SceneFormat::Urdf : SceneFormat::Mjcf;
  if (bytes[start] == '{' || bytes[start] == '[') return SceneFormat::Vsd;
  return SceneFormat::Vsdb;
}

std::string_view main_name(SceneFormat format) {
  switch (format) {
    case SceneFormat::Mjcf:
      return "scene.xml";
    case SceneFormat::Urdf:
      return "scene.urdf";
    case SceneFormat::Vsdb:
      return "scene.vsdb";
    default:
      return "scene.json";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tarven_fuzz::FileSet set = tarven_fuzz::make_file_set({data, size}, main_name(sniff_format(bytes)));
  std::optional<SceneFormat> format = tarvensim::loader::scene_format::from_path(set.main_path);
  // USD opens its stage from the file system, outside this input.
  if (!format || *format == SceneFormat::Usd) format = sniff_format(set.main);
  set.write_files();
  const auto files = set.loader();
  auto world = tarvensim::loader::AsyncVsdLoaderFromBuf{set.main_path, *format, set.main, files}.try_load();
  if (!world) {
    tarven_fuzz::note_outcome(world.error().message());
    return 0;
  }
  InputAssets assets{{}, set.main_path.parent_path()};
  for (auto& [path, content] : set.files) assets.files.emplace(path, std::move(content));
  tarven_fuzz::note_outcome_of(tarvensim::compiler::compile_vsd(std::move(*world), std::move(assets)));
  return 0;
}
