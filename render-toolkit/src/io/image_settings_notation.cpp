/*
 * Converts ImageLoaderSettings to and from notation values. Enumerations go through name tables:
 * unit_of turns a value into its name by index, and enum_from turns the index of a matched name
 * back into the value. Reading is lenient about absent fields, since read_into leaves the default
 * in place, but a field that is present must be well formed. The readers for the sampler, format,
 * usage and array layout are passed to read_into as callables, and the first error in field order
 * is returned.
 */
#include "image_settings_notation.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include <fmt/format.h>

#include "render_toolkit/io/notation_reader.hpp"
#include "tarven_utils/text.hpp"

namespace render_toolkit::io::texture {

namespace image = app_framework::image;
namespace render = app_framework::render;
using notation::Value;

namespace {

// Variant names in the order of their enumerations.
constexpr std::string_view format_setting_names[] = {"Guess", "FromExtension", "Format"};
// The index is cast to and from the enumeration, so an enumerator added, removed or moved needs
// the same change here; otherwise names shift onto the wrong values.
constexpr std::string_view image_format_names[] = {"Hdr", "Jpeg", "Ktx2", "Png"};
/// Texture formats by name (a table, as the enumeration's order is not the text's concern).
struct NamedFormat {
  render::TextureFormat format;
  std::string_view name;
};
// Searched by format when writing and indexed by position when reading, so entries may stand in
// any order, but a format must be listed here to have a name in the text.
constexpr NamedFormat texture_formats[] = {
    {render::TextureFormat::R8Unorm, "R8Unorm"},
    {render::TextureFormat::Rg8Unorm, "Rg8Unorm"},
    {render::TextureFormat::Rgba8Unorm, "Rgba8Unorm"},
    {render::TextureFormat::Rgba8UnormSrgb, "Rgba8UnormSrgb"},
    {render::TextureFormat::Bgra8Unorm, "Bgra8Unorm"},
    {render::TextureFormat::Bgra8UnormSrgb, "Bgra8UnormSrgb"},
    {render::TextureFormat::R16Float, "R16Float"},
    {render::TextureFormat::Rg16Float, "Rg16Float"},
    {render::TextureFormat::Rgba16Float, "Rgba16Float"},
    {render::TextureFormat::Rgba16Unorm, "Rgba16Unorm"},
    {render::TextureFormat::R32Float, "R32Float"},
    {render::TextureFormat::Rg32Float, "Rg32Float"},
    {render::TextureFormat::Rgba32Float, "Rgba32Float"},
    {render::TextureFormat::R32Uint, "R32Uint"},
    {render::TextureFormat::R8Uint, "R8Uint"},
    {render::TextureFormat::R16Uint, "R16Uint"},
    {render::TextureFormat::Rgba32Uint, "Rgba32Uint"},
    {render::TextureFormat::Rg11b10Ufloat, "Rg11b10Ufloat"},
    {render::TextureFormat::Depth16Unorm, "Depth16Unorm"},
    {render::TextureFormat::Depth32Float, "Depth32Float"},
    {render::TextureFormat::Bc3RgbaUnorm, "Bc3RgbaUnorm"},
    {render::TextureFormat::Bc3RgbaUnormSrgb, "Bc3RgbaUnormSrgb"},
};
constexpr std::string_view address_mode_names[] = {"ClampToEdge", "Repeat", "MirrorRepeat"};
constexpr std::string_view filter_mode_names[] = {"Nearest", "Linear"};
constexpr std::string_view compare_names[] = {"Never",   "Less",     "Equal",        "LessEqual",
                                              "Greater", "NotEqual", "GreaterEqual", "Always"};
constexpr std::string_view sampler_names[] = {"Default", "Descriptor"};
constexpr std::string_view array_layout_names[] = {"RowCount", "RowHeight"};
// Parallel to array_layout_names: index 0 pairs RowCount with `rows`, index 1 pairs RowHeight with
// `pixels`. The same index is also cast to ImageArrayLayout::Kind.
constexpr std::string_view array_layout_fields[] = {"rows", "pixels"};

// The enumerator's number is used directly as an index, with no bounds check, so the table must
// cover the whole enumeration.
template <class E, std::size_t N>
Value unit_of(E e, const std::string_view (&names)[N]) {
  return Value::unit(std::string(names[static_cast<std::size_t>(e)]));
}

// Inverse of unit_of with the same table: FilterMode read from `Linear` matches index 1 and is
// cast to the enumerator numbered 1. E cannot be deduced and has to be named by the caller.
template <class E, std::size_t N>
std::expected<E, std::string> enum_from(const Value& value, const std::string_view (&names)[N]) {
  std::expected<std::size_t, std::string> index = notation::read_unit_variant(value, names);
  if (!index) return std::unexpected(index.error());
  return static_cast<E>(*index);
}

// Writes an optional the way notation::read_option expects it, as `None` or `Some(value)`.
Value option(std::optional<Value> value) {
  if (!value) return Value::unit("None");
  return Value::variant("Some", {std::move(*value)});
}

// Joins the names of the set bits with ` | `, so both bits give `MAIN_WORLD | RENDER_WORLD`. With
// neither bit set the text is empty, which asset_usage_from reads back as 0.
std::string asset_usage_text(std::uint32_t usage) {
  std::string out;
  if (usage & image::RenderAssetUsages::MainWorld) out = "MAIN_WORLD";
  if (usage & image::RenderAssetUsages::RenderWorld) out += out.empty() ? "RENDER_WORLD" : " | RENDER_WORLD";
  return out;
}

// Flags may come in any order and be repeated, since each one is only or-ed in. Names are matched
// exactly, case included.
std::expected<std::uint32_t, std::string> asset_usage_from(const Value& value) {
  std::expected<std::string, std::string> text = notation::read_string(value);
  if (!text) return std::unexpected(text.error());
  std::uint32_t usage = 0;
  std::string_view rest = *text;
  while (!rest.empty()) {
    // In `MAIN_WORLD | RENDER_WORLD` the bar is at index 11: the flag is cut as `MAIN_WORLD ` and
    // the rest as ` RENDER_WORLD`, which is why both ends are trimmed. Without a bar, substr takes
    // everything that is left.
    const std::size_t bar = rest.find('|');
    std::string_view flag = rest.substr(0, bar);
    // Emptying `rest` after the last flag is what ends the loop.
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    while (flag.starts_with(' ')) flag.remove_prefix(1);
    while (flag.ends_with(' ')) flag.remove_suffix(1);
    if (flag == "MAIN_WORLD") {
      usage |= image::RenderAssetUsages::MainWorld;
    } else if (flag == "RENDER_WORLD") {
      usage |= image::RenderAssetUsages::RenderWorld;
    } else {
      return std::unexpected(notation::error_at(
          value.at, fmt::format("unknown asset usage flag `{}`, expected `MAIN_WORLD` or `RENDER_WORLD`", flag)));
    }
  }
  return usage;
}

Value float_value(float f) { return Value::number(tarven_utils::text::debug(f)); }

// A sampler without a descriptor is the unit `Default`; otherwise the descriptor is written in
// full, as a record inside the variant `Descriptor`.
Value sampler_to_notation(const image::ImageSampler& sampler) {
  if (!sampler.descriptor) return Value::unit("Default");
  const render::SamplerDescriptor& d = *sampler.descriptor;
  // Stays empty when the sampler does no comparison, and option() then writes `None`.
  std::optional<Value> compare;
  if (d.compare) compare = unit_of(*d.compare, compare_names);
  return Value::variant(
      "Descriptor",
      {Value::record(std::nullopt,
                     {{"label", option(d.label.empty() ? std::nullopt : std::optional(Value::string(d.label)))},
                      {"address_mode_u", unit_of(d.address_mode_u, address_mode_names)},
                      {"address_mode_v", unit_of(d.address_mode_v, address_mode_names)},
                      {"address_mode_w", unit_of(d.address_mode_w, address_mode_names)},
                      {"mag_filter", unit_of(d.mag_filter, filter_mode_names)},
                      {"min_filter", unit_of(d.min_filter, filter_mode_names)},
                      {"mipmap_filter", unit_of(d.mipmap_filter, filter_mode_names)},
                      {"lod_min_clamp", float_value(d.lod_min_clamp)},
                      {"lod_max_clamp", float_value(d.lod_max_clamp)},
                      {"compare", option(std::move(compare))},
                      {"anisotropy_clamp", Value::number(std::to_string(d.anisotropy_clamp))}})});
}

/// Reads `field` of `record` into `out` with `read`, when the field is there.
template <class T, class Read>
std::expected<void, std::string> read_into(const notation::RecordReader& record, std::string_view field, T& out,
                                           Read read) {
  // An absent field is no error: `out` keeps the value it had, which for the callers here is the
  // default of a freshly constructed object.
  const Value* value = record.optional(field);
  if (!value) return {};
  auto read_value = read(*value);
  if (!read_value) return std::unexpected(read_value.error());
  // Assigned only after a successful read, so a failed one leaves `out` as it was.
  out = std::move(*read_value);
  return {};
}

// Reads the record that sampler_to_notation writes. A new descriptor field needs its name in the
// list of known fields and a read_into step below.
std::expected<render::SamplerDescriptor, std::string> descriptor_from(const Value& value) {
  std::expected<notation::RecordReader, std::string> record = notation::RecordReader::open(
      value, "SamplerDescriptor",
      {"label", "address_mode_u", "address_mode_v", "address_mode_w", "mag_filter", "min_filter", "mipmap_filter",
       "lod_min_clamp", "lod_max_clamp", "compare", "anisotropy_clamp"});
  if (!record) return std::unexpected(record.error());
  render::SamplerDescriptor d;
  // The label is an option in the text but a plain string in the descriptor, so `None` becomes an
  // empty string, just as the writer turns an empty label into `None`.
  auto label = [](const Value& v) -> std::expected<std::string, std::string> {
    std::expected<const Value*, std::string> some = notation::read_option(v);
    if (!some) return std::unexpected(some.error());
    if (!*some) return std::string();
    return notation::read_string(**some);
  };
  auto address = [](const Value& v) { return enum_from<render::AddressMode>(v, address_mode_names); };
  auto filter = [](const Value& v) { return enum_from<render::FilterMode>(v, filter_mode_names); };
  // Returns an expected of an optional to keep three outcomes apart: an error, no comparison, and
  // a comparison function.
  auto compare = [](const Value& v) -> std::expected<std::optional<render::CompareFunction>, std::string> {
    std::expected<const Value*, std::string> some = notation::read_option(v);
    if (!some) return std::unexpected(some.error());
    if (!*some) return std::nullopt;
    return enum_from<render::CompareFunction>(**some, compare_names);
  };
  // The braced list is evaluated from left to right before the loop starts, so each field is read
  // even when an earlier one failed. The loop then returns the first error in list order, and `d`
  // is dropped with it.
  for (std::expected<void, std::string> step :
       {read_into(*record, "label", d.label, label), read_into(*record, "address_mode_u", d.address_mode_u, address),
        read_into(*record, "address_mode_v", d.address_mode_v, address),
        read_into(*record, "address_mode_w", d.address_mode_w, address),
        read_into(*record, "mag_filter", d.mag_filter, filter), read_into(*record, "min_filter", d.min_filter, filter),
        read_into(*record, "mipmap_filter", d.mipmap_filter, filter),
        read_into(*record, "lod_min_clamp", d.lod_min_clamp, notation::read_f32),
        read_into(*record, "lod_max_clamp", d.lod_max_clamp, notation::read_f32),
        read_into(*record, "compare", d.compare, compare),
        read_into(*record, "anisotropy_clamp", d.anisotropy_clamp, notation::read_u16)})
    if (!step) return std::unexpected(step.error());
  return d;
}

// The index follows sampler_names: 0 is `Default`, and the remaining 1 is `Descriptor`, whose
// single item is the descriptor record.
std::expected<image::ImageSampler, std::string> sampler_from(const Value& value) {
  std::expected<notation::VariantView, std::string> variant = notation::read_variant(value, sampler_names);
  if (!variant) return std::unexpected(variant.error());
  if (variant->index == 0) return image::ImageSampler::Default();
  std::expected<const Value*, std::string> item = notation::single_item(value, *variant);
  if (!item) return std::unexpected(item.error());
  std::expected<render::SamplerDescriptor, std::string> descriptor = descriptor_from(**item);
  if (!descriptor) return std::unexpected(descriptor.error());
  return image::ImageSampler{std::move(*descriptor)};
}

// Inverse of format_setting_to_notation. `Guess` and `FromExtension` stand alone, while `Format`
// wraps exactly one image format name, as in `Format(Png)`.
std::expected<image::ImageFormatSetting, std::string> format_setting_from(const Value& value) {
  std::expected<notation::VariantView, std::string> variant = notation::read_variant(value, format_setting_names);
  if (!variant) return std::unexpected(variant.error());
  if (variant->index == 0 || variant->index == 1) {
    // std::get relies on read_variant having accepted the value as a variant, so this must stay
    // behind that check.
    if (std::get<notation::Variant>(value.kind).data)
      return std::unexpected(notation::error_at(
          value.at, fmt::format("the variant `{}` takes no data", format_setting_names[variant->index])));
    if (variant->index == 0) return image::Guess{};
    return image::FromExtension{};
  }
  std::expected<const Value*, std::string> item = notation::single_item(value, *variant);
  if (!item) return std::unexpected(item.error());
  // The ImageFormat result converts into the setting's format alternative, the one
  // format_setting_to_notation treats as `Format`.
  return enum_from<image::ImageFormat>(**item, image_format_names);
}

// The setting is a variant type, so once the two empty alternatives are ruled out, std::get takes
// the format itself.
Value format_setting_to_notation(const image::ImageFormatSetting& format) {
  if (std::holds_alternative<image::Guess>(format)) return Value::unit("Guess");
  if (std::holds_alternative<image::FromExtension>(format)) return Value::unit("FromExtension");
  return Value::variant("Format", {unit_of(std::get<image::ImageFormat>(format), image_format_names)});
}

/// `RowCount(rows: n)` or `RowHeight(pixels: n)`: records named after their variants.
std::expected<std::optional<image::ImageArrayLayout>, std::string> array_layout_from(const Value& value) {
  // The outer option is unwrapped first: `None` gives no layout, and `Some` holds the named record
  // examined below.
  std::expected<const Value*, std::string> some = notation::read_option(value);
  if (!some) return std::unexpected(some.error());
  if (!*some) return std::nullopt;
  const auto* record = std::get_if<notation::Record>(&(*some)->kind);
  // A value that is no record, or a record without a name, is mapped to the end of the table, the
  // same result as an unknown name, so one test below covers the three cases.
  const auto kind =
      record && record->name ? std::ranges::find(array_layout_names, *record->name) : std::end(array_layout_names);
  if (kind == std::end(array_layout_names))
    return std::unexpected(notation::error_at((*some)->at, "expected `RowCount(rows: n)` or `RowHeight(pixels: n)`"));
  // The position in the name table picks the field name and the kind. `RowHeight(pixels: 64)`
  // gives index 1, field `pixels`, and a layout of kind 1 with value 64.
  const auto index = static_cast<std::size_t>(kind - std::begin(array_layout_names));
  const std::string_view field = array_layout_fields[index];
  // Only the field that belongs to the variant is offered, so `RowCount(pixels: 4)` is refused.
  std::expected<notation::RecordReader, std::string> reader =
      notation::RecordReader::open(**some, array_layout_names[index], {field});
  if (!reader) return std::unexpected(reader.error());
  std::expected<const Value*, std::string> count = reader->required(field);
  if (!count) return std::unexpected(count.error());
  std::expected<std::uint32_t, std::string> n = notation::read_u32(**count);
  if (!n) return std::unexpected(n.error());
  return image::ImageArrayLayout{static_cast<image::ImageArrayLayout::Kind>(index), *n};
}

}  // namespace

// Writes the six fields whether or not they differ from the defaults. The two optional ones are
// collected first and go through option(), so an unset one appears as `None` instead of being left
// out.
Value image_settings_to_notation(const image::ImageLoaderSettings& settings) {
  std::optional<Value> texture_format;
  if (settings.texture_format)
    for (const NamedFormat& named : texture_formats)
      if (named.format == *settings.texture_format) texture_format = Value::unit(std::string(named.name));
  std::optional<Value> array_layout;
  if (settings.array_layout) {
    // One number selects both the record's name and its field name, which keeps the pair
    // consistent with what array_layout_from looks for.
    const auto kind = static_cast<std::size_t>(settings.array_layout->kind);
    array_layout = Value::record(
        std::string(array_layout_names[kind]),
        {{std::string(array_layout_fields[kind]), Value::number(std::to_string(settings.array_layout->value))}});
  }
  return Value::record(std::nullopt, {{"format", format_setting_to_notation(settings.format)},
                                      {"texture_format", option(std::move(texture_format))},
                                      {"is_srgb", Value::boolean(settings.is_srgb)},
                                      {"sampler", sampler_to_notation(settings.sampler)},
                                      {"asset_usage", Value::string(asset_usage_text(settings.asset_usage))},
                                      {"array_layout", option(std::move(array_layout))}});
}

// Unlike the outer loader settings, no field is required here: an empty record yields
// default-constructed ImageLoaderSettings.
std::expected<image::ImageLoaderSettings, std::string> image_settings_from_notation(const Value& value) {
  std::expected<notation::RecordReader, std::string> record = notation::RecordReader::open(
      value, "ImageLoaderSettings", {"format", "texture_format", "is_srgb", "sampler", "asset_usage", "array_layout"});
  if (!record) return std::unexpected(record.error());
  image::ImageLoaderSettings s;
  // Gives std::nullopt for `None`, which read_into then assigns, so an explicit `None` clears the
  // field while an absent one leaves its default.
  auto texture_format = [](const Value& v) -> std::expected<std::optional<render::TextureFormat>, std::string> {
    std::expected<const Value*, std::string> some = notation::read_option(v);
    if (!some) return std::unexpected(some.error());
    if (!*some) return std::nullopt;
    // The names are gathered in table order so that the index returned for a match is also the
    // index into texture_formats.
    std::vector<std::string_view> names;
    for (const NamedFormat& named : texture_formats) names.push_back(named.name);
    std::expected<std::size_t, std::string> index = notation::read_unit_variant(**some, names);
    if (!index) return std::unexpected(index.error());
    return texture_formats[*index].format;
  };
  // Works as in descriptor_from: the reads all run first, then the earliest failure in this order
  // is returned. With bad `format` and `sampler` fields, the error for `format` is the one
  // reported.
  for (std::expected<void, std::string> step : {read_into(*record, "format", s.format, format_setting_from),
                                                read_into(*record, "texture_format", s.texture_format, texture_format),
                                                read_into(*record, "is_srgb", s.is_srgb, notation::read_bool),
                                                read_into(*record, "sampler", s.sampler, sampler_from),
                                                read_into(*record, "asset_usage", s.asset_usage, asset_usage_from),
                                                read_into(*record, "array_layout", s.array_layout, array_layout_from)})
    if (!step) return std::unexpected(step.error());
  return s;
}

}  // namespace render_toolkit::io::texture
