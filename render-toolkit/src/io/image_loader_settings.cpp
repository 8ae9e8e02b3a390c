/*
 * Converts the texture loader's settings to and from notation values, and reads and writes the
 * meta text that carries them. Writing nests the settings in a `Load` entry beside the format
 * version and the loader's name; reading checks these from the outside in before it looks at the
 * settings. The nested image settings are left to image_settings_to_notation and
 * image_settings_from_notation. Each reader stops at its first error and returns it as text, so no
 * partly filled settings reach the caller. A field added to a writer also needs its name in the
 * matching reader's field list.
 */
#include "render_toolkit/io/image_loader_settings.hpp"

#include <fmt/format.h>

#include "image_settings_notation.hpp"
#include "render_toolkit/io/notation_reader.hpp"
#include "velkora_scene_descriptor/visuals/skybox_layout_text.hpp"

namespace render_toolkit::io::texture {

using notation::Value;
namespace visuals = velkora_scene_descriptor::visuals;

namespace {

// Written into each meta text and compared for exact equality on reading, so changing it makes
// texts written earlier unreadable.
constexpr std::string_view meta_format_version = "1.0";

// Cells are written as bare identifiers in the order of `grid.layout`, which is the order
// grid_from_notation appends them in.
Value grid_to_notation(const SkyboxGrid& grid) {
  std::vector<Value> layout;
  for (SkyboxLayout cell : grid.layout)
    layout.push_back(Value::unit(std::string(visuals::skybox_layout_identifier(cell))));
  return Value::record(std::nullopt, {{"rows", Value::number(std::to_string(grid.rows))},
                                      {"cols", Value::number(std::to_string(grid.cols))},
                                      {"layout", Value::list(std::move(layout))}});
}

// Inverse of grid_to_notation. The three fields are required, and when several are missing the
// first of rows, cols and layout is the one reported.
std::expected<SkyboxGrid, std::string> grid_from_notation(const Value& value) {
  std::expected<notation::RecordReader, std::string> record =
      notation::RecordReader::open(value, "SkyboxGrid", {"rows", "cols", "layout"});
  if (!record) return std::unexpected(record.error());
  std::expected<const Value*, std::string> rows = record->required("rows");
  std::expected<const Value*, std::string> cols = record->required("cols");
  std::expected<const Value*, std::string> layout = record->required("layout");
  if (!rows) return std::unexpected(rows.error());
  if (!cols) return std::unexpected(cols.error());
  if (!layout) return std::unexpected(layout.error());
  SkyboxGrid grid;
  std::expected<std::uint32_t, std::string> r = notation::read_u32(**rows);
  if (!r) return std::unexpected(r.error());
  std::expected<std::uint32_t, std::string> c = notation::read_u32(**cols);
  if (!c) return std::unexpected(c.error());
  grid.rows = *r;
  grid.cols = *c;
  std::expected<std::span<const Value>, std::string> cells = notation::read_list(**layout);
  if (!cells) return std::unexpected(cells.error());
  for (const Value& cell : *cells) {
    const auto* name = std::get_if<notation::Variant>(&cell.kind);
    // A cell must be a bare name: both a value that is no variant and a variant carrying data are
    // refused, with the position of that cell.
    if (!name || name->data) return std::unexpected(notation::error_at(cell.at, "expected a skybox layout variant"));
    auto face = visuals::skybox_layout_from_identifier(name->name);
    // The identifier lookup knows nothing of the text, so the cell's position is added to its
    // message here.
    if (!face) return std::unexpected(notation::error_at(cell.at, face.error().message()));
    grid.layout.push_back(*face);
  }
  return grid;
}

}  // namespace

// Writes each field, even those at their defaults, so the three that settings_from_notation
// requires are there. A missing skybox grid becomes `None`, a present one `Some` around the grid
// record.
Value settings_to_notation(const WrappedImageLoaderSettings& settings) {
  return Value::record(
      std::nullopt,
      {{"image_settings", image_settings_to_notation(settings.image_settings)},
       {"gen_mipmaps", Value::boolean(settings.gen_mipmaps)},
       {"enable_compression", Value::boolean(settings.enable_compression)},
       {"extract_skybox", settings.extract_skybox ? Value::variant("Some", {grid_to_notation(*settings.extract_skybox)})
                                                  : Value::unit("None")}});
}

// Inverse of settings_to_notation. image_settings, gen_mipmaps and enable_compression must be
// present, and their presence is checked before any of their values is read, so a missing field is
// reported ahead of a malformed one.
std::expected<WrappedImageLoaderSettings, std::string> settings_from_notation(const Value& value) {
  std::expected<notation::RecordReader, std::string> record = notation::RecordReader::open(
      value, "WrappedImageLoaderSettings", {"image_settings", "gen_mipmaps", "enable_compression", "extract_skybox"});
  if (!record) return std::unexpected(record.error());
  std::expected<const Value*, std::string> image_settings = record->required("image_settings");
  if (!image_settings) return std::unexpected(image_settings.error());
  std::expected<const Value*, std::string> gen_mipmaps = record->required("gen_mipmaps");
  if (!gen_mipmaps) return std::unexpected(gen_mipmaps.error());
  std::expected<const Value*, std::string> enable_compression = record->required("enable_compression");
  if (!enable_compression) return std::unexpected(enable_compression.error());

  WrappedImageLoaderSettings settings;
  std::expected<app_framework::image::ImageLoaderSettings, std::string> image =
      image_settings_from_notation(**image_settings);
  if (!image) return std::unexpected(image.error());
  settings.image_settings = std::move(*image);
  std::expected<bool, std::string> mips = notation::read_bool(**gen_mipmaps);
  if (!mips) return std::unexpected(mips.error());
  settings.gen_mipmaps = *mips;
  std::expected<bool, std::string> compress = notation::read_bool(**enable_compression);
  if (!compress) return std::unexpected(compress.error());
  settings.enable_compression = *compress;
  // Leaving the field out and writing `None` come to the same: in both cases extract_skybox keeps
  // its default.
  if (const Value* extract = record->optional("extract_skybox")) {
    std::expected<const Value*, std::string> grid = notation::read_option(*extract);
    if (!grid) return std::unexpected(grid.error());
    // Two levels are tested: `grid` holds an error when the value is no option, and a null pointer
    // inside it stands for `None`.
    if (*grid) {
      std::expected<SkyboxGrid, std::string> read = grid_from_notation(**grid);
      if (!read) return std::unexpected(read.error());
      settings.extract_skybox = std::move(*read);
    }
  }
  return settings;
}

// The inverse of read_settings_meta, which depends on the version, the `Load` name and the loader
// path written here.
std::string write_settings_meta(const WrappedImageLoaderSettings& settings) {
  const Value meta = Value::record(
      std::nullopt,
      {{"meta_format_version", Value::string(std::string(meta_format_version))},
       {"asset", Value::record("Load", {{"loader", Value::string(std::string(mip_texture_loader_type_path))},
                                        {"settings", settings_to_notation(settings)}})}});
  return notation::write(meta) + "\n";
}

// Checks the version before the asset entry, so a text of another version is reported as such and
// not as a malformed entry.
std::expected<WrappedImageLoaderSettings, std::string> read_settings_meta(std::string_view text) {
  std::expected<Value, std::string> meta = notation::parse(text);
  if (!meta) return std::unexpected(meta.error());
  // processed_info is accepted as a known field but its value is not used.
  std::expected<notation::RecordReader, std::string> top =
      notation::RecordReader::open(*meta, "AssetMeta", {"meta_format_version", "asset", "processed_info"});
  if (!top) return std::unexpected(top.error());
  std::expected<const Value*, std::string> version = top->required("meta_format_version");
  if (!version) return std::unexpected(version.error());
  std::expected<std::string, std::string> version_text = notation::read_string(**version);
  if (!version_text) return std::unexpected(version_text.error());
  if (*version_text != meta_format_version)
    return std::unexpected(notation::error_at(
        (*version)->at, fmt::format("the meta format version is {}, expected {}", *version_text, meta_format_version)));
  std::expected<const Value*, std::string> asset = top->required("asset");
  if (!asset) return std::unexpected(asset.error());
  // `Load(loader: ..., settings: ...)` is a record named after its variant; `Ignore` a unit.
  const auto* load = std::get_if<notation::Record>(&(*asset)->kind);
  // Reduces the entry to a name: a named record or a variant gives its own name, and anything
  // else, an unnamed record included, gives an empty one that falls through to the general message
  // below.
  const std::string kind = load && load->name ? *load->name
                           : std::holds_alternative<notation::Variant>((*asset)->kind)
                               ? std::get<notation::Variant>((*asset)->kind).name
                               : "";
  // `Process` and `Ignore` get a message of their own, since they are recognised entries that hold
  // no settings for this loader.
  if (kind != "Load")
    return std::unexpected(notation::error_at(
        (*asset)->at, kind == "Process" || kind == "Ignore"
                          ? fmt::format("the asset entry is `{}`; this loader reads only `Load`", kind)
                          : std::string("expected the asset entry `Load(loader: ..., settings: ...)`")));
  std::expected<notation::RecordReader, std::string> entry =
      notation::RecordReader::open(**asset, "Load", {"loader", "settings"});
  if (!entry) return std::unexpected(entry.error());
  std::expected<const Value*, std::string> loader = entry->required("loader");
  if (!loader) return std::unexpected(loader.error());
  std::expected<std::string, std::string> loader_name = notation::read_string(**loader);
  if (!loader_name) return std::unexpected(loader_name.error());
  // The settings are read only when the entry names this loader; another loader's settings could
  // have different fields.
  if (*loader_name != mip_texture_loader_type_path)
    return std::unexpected(notation::error_at((*loader)->at, fmt::format("the meta file names the loader {}, not {}",
                                                                         *loader_name, mip_texture_loader_type_path)));
  std::expected<const Value*, std::string> settings = entry->required("settings");
  if (!settings) return std::unexpected(settings.error());
  return settings_from_notation(**settings);
}

}  // namespace render_toolkit::io::texture
