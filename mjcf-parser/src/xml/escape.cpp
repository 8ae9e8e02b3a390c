/*
 * Converts between raw XML text and the characters it stands for. unescape copies the stretches
 * between references and stops at the first bad one with an error text instead of partial output;
 * escape followed by unescape gives back the same text.
 */
#include "mjcf_parser/xml/escape.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>

#include "tarven_utils/utf8.hpp"

namespace mjcf_parser::xml {
namespace {

bool is_char_code(std::uint32_t code) {
  // Surrogates are code points that UTF-8 cannot encode, and 0x10FFFF is the highest code point.
  return code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

}  // namespace

std::expected<std::string, std::string> unescape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    std::size_t semi = raw.find(';', amp);
    if (semi == std::string_view::npos)
      return std::unexpected(fmt::format("unterminated entity reference at byte {}", amp));
    std::string_view name = raw.substr(amp + 1, semi - amp - 1);
    if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "amp") out += '&';
    else if (name == "apos") out += '\'';
    else if (name == "quot") out += '"';
    else if (name.starts_with('#')) {
      // Both `&#x41;` and `&#65;` give `A`. Only a lowercase `x` selects base 16.
      bool hex = name.size() > 1 && name[1] == 'x';
      std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t code = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // from_chars stops quietly at the first foreign character, so the end check is what rejects
      // `&#6z;`; overflow shows up in `ec`.
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !is_char_code(code))
        return std::unexpected(fmt::format("invalid character reference `&{};`", name));
      tarven_utils::text::append_utf8(out, code);
    } else {
      return std::unexpected(fmt::format("unrecognized entity `&{};`", name));
    }
    // Continuing after the semicolon keeps produced text from being read again: `&amp;lt;` becomes
    // `&lt;`, not `<`.
    i = semi + 1;
  }
  return out;
}

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace mjcf_parser::xml
