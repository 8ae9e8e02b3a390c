/*
 * Turns the key/value texts of one plug-in instance into a ConveyorDesc, or into a message saying
 * what is wrong. from_plug reads the keys in a fixed order and returns at the first failure, so
 * the earliest problem in that order is the one reported; keys it does not look up are ignored.
 * Vector values are split at white space by parse_vec3, and their pieces go through parse_f32, as
 * does the gain. Optional keys that are absent keep the defaults of ConveyorDesc.
 */
#include "tarvensim_conveyor/conveyor_desc.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/text.hpp"

namespace tarvensim_conveyor {

namespace {

/// The byte length of the white-space character at the start of `text`, or 0.
/// ASCII white space and the UTF-8 forms of U+0085, U+00A0, U+1680,
/// U+2000…U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
std::size_t white_space_at(std::string_view text) {
  // Unsigned, because a signed char holding 0xC2 would be negative and equal none of the constants
  // below. byte(0) needs a non-empty text, which the loop in split_white_space ensures.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && text.size() >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (text.size() < 3) return 0;
  const unsigned char c1 = byte(1), c2 = byte(2);
  if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;
  // In valid UTF-8 the third byte is at least 0x80, so the upper bound alone selects U+2000 to
  // U+200A.
  if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
  if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;
  if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;
  return 0;
}

// The pieces are views into `text` and live no longer than its characters. Runs of white space
// give no empty pieces: in "1  2" the second space finds i == start and only moves start on.
std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t n = white_space_at(text.substr(i)); n > 0) {
      if (i > start) pieces.push_back(text.substr(start, i - start));
      i += n;
      start = i;
    } else {
      ++i;
    }
  }
  if (i > start) pieces.push_back(text.substr(start, i - start));
  return pieces;
}

std::optional<std::string_view> take(const std::map<std::string, std::string>& config, const char* key) {
  const auto it = config.find(key);
  if (it == config.end()) return std::nullopt;
  return std::string_view(it->second);
}

// The fallback applies only when the key is absent; a value that is present but malformed is an
// error prefixed with the key.
std::expected<std::array<float, 3>, std::string> vector_key(const std::map<std::string, std::string>& config,
                                                            const char* key, std::array<float, 3> fallback) {
  const auto text = take(config, key);
  if (!text) return fallback;
  auto parsed = parse_vec3(*text);
  if (!parsed) return std::unexpected(fmt::format("{}: {}", key, parsed.error()));
  return parsed;
}

}  // namespace

std::expected<float, std::string> parse_f32(std::string_view text) {
  // A leading '+' is a sign like '−' (from_chars takes only the latter).
  std::string_view digits = text;
  if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-' && digits[1] != '+') digits.remove_prefix(1);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be consumed, so "2x" and " 2" fail. "inf" and "nan" do parse; add_surfaces
  // in the model builder refuses them later.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
    return std::unexpected(fmt::format("not a number: {}", tarven_utils::text::debug(text)));
  }
  return value;
}

// Pieces after the third are not even parsed: "1 0 0 x" gives (1, 0, 0).
std::expected<std::array<float, 3>, std::string> parse_vec3(std::string_view text) {
  const auto pieces = split_white_space(text);
  if (pieces.size() < 3) {
    return std::unexpected(fmt::format("expected three numbers, got {}", tarven_utils::text::debug(text)));
  }
  std::array<float, 3> values{};
  for (std::size_t k = 0; k < 3; ++k) {
    auto value = parse_f32(pieces[k]);
    if (!value) return std::unexpected(value.error());
    values[k] = *value;
  }
  return values;
}

std::expected<ConveyorDesc, std::string> ConveyorDesc::from_plug(
    const velkora_scene_descriptor::extension::PluginInstance& plug) {
  const auto& config = plug.config;
  ConveyorDesc desc;
  desc.name = plug.name;
  const auto body = take(config, "body");
  if (!body) return std::unexpected("body is required");
  desc.body = *body;
  if (const auto type = take(config, "type")) {
    if (*type == "circular") {
      desc.circular = true;
    } else if (*type != "straight") {
      return std::unexpected(fmt::format("Unknown conveyor type: {}", *type));
    }
  }
  const auto joint = take(config, "joint");
  if (!joint) return std::unexpected("joint is required");
  desc.joint = *joint;
  auto axis = vector_key(config, "axis", desc.axis);
  if (!axis) return std::unexpected(axis.error());
  desc.axis = *axis;
  auto rollpos = vector_key(config, "rollpos", desc.rollpos);
  if (!rollpos) return std::unexpected(rollpos.error());
  desc.rollpos = *rollpos;
  if (const auto gain = take(config, "gain")) {
    const auto value = parse_f32(*gain);
    if (!value) return std::unexpected(fmt::format("gain must be a number:{}", *gain));
    desc.gain = *value;
  }
  return desc;
}

}  // namespace tarvensim_conveyor
