#pragma once

// MessagePack fixtures for the reader tests: a small writer over msgpack-cxx's packer,
// a JSON-to-MessagePack converter (objects become maps, arrays arrays, integers the
// smallest unsigned or signed form, other numbers float 64), and read helpers.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <msgpack.hpp>

#include "velkora_scene_descriptor/serde/debug_text.hpp"
#include "velkora_scene_descriptor/serde/json_reader.hpp"
#include "velkora_scene_descriptor/serde/msgpack.hpp"

namespace msgpack_support {

using Bytes = std::vector<std::uint8_t>;

/// Appends the MessagePack form of the JSON value at the reader's position.
inline void append_json_value(velkora_scene_descriptor::serde::JsonReader& de, msgpack::sbuffer& out) {
  using velkora_scene_descriptor::serde::JsonNumber;
  auto check = [](const auto& result) {
    if (!result) throw std::invalid_argument("bad JSON fixture: " + result.error().message());
  };
  msgpack::packer<msgpack::sbuffer> pk(&out);
  const std::optional<std::uint8_t> peek = de.parse_whitespace();
  if (!peek) throw std::invalid_argument("bad JSON fixture: no value");
  if (*peek == '{' || *peek == '[') {
    const bool object = *peek == '{';
    de.eat_char();
    msgpack::sbuffer body;
    msgpack::packer<msgpack::sbuffer> body_pk(&body);
    std::uint32_t count = 0;
    bool first = true;
    while (true) {
      if (object) {
        auto key = de.next_key(first);
        check(key);
        if (!*key) break;
        body_pk.pack_str(static_cast<std::uint32_t>((*key)->size()));
        body_pk.pack_str_body((*key)->data(), static_cast<std::uint32_t>((*key)->size()));
        check(de.parse_object_colon());
      } else {
        auto more = de.has_next_element(first);
        check(more);
        if (!*more) break;
      }
      append_json_value(de, body);
      ++count;
    }
    if (object) {
      check(de.end_map());
      pk.pack_map(count);
    } else {
      check(de.end_seq());
      pk.pack_array(count);
    }
    out.write(body.data(), body.size());
    return;
  }
  if (*peek == '"') {
    de.eat_char();
    auto text = de.parse_str();
    check(text);
    pk.pack_str(static_cast<std::uint32_t>(text->size()));
    pk.pack_str_body(text->data(), static_cast<std::uint32_t>(text->size()));
    return;
  }
  if (*peek == 't' || *peek == 'f' || *peek == 'n') {
    de.eat_char();
    check(de.parse_ident(*peek == 't' ? "rue" : *peek == 'f' ? "alse" : "ull"));
    if (*peek == 'n') {
      pk.pack_nil();
    } else {
      pk.pack(*peek == 't');
    }
    return;
  }
  const bool positive = *peek != '-';
  if (!positive) de.eat_char();
  auto number = de.parse_number(positive);
  check(number);
  switch (number->kind) {
    case JsonNumber::Kind::Unsigned: pk.pack_uint64(number->unsigned_value); break;
    case JsonNumber::Kind::Negative: pk.pack_int64(number->negative_value); break;
    case JsonNumber::Kind::Float: {
      // The packer writes whole doubles as integers; a float stays a float 64 here.
      const std::uint64_t bits = std::bit_cast<std::uint64_t>(number->float_value);
      char bytes[9] = {static_cast<char>(0xCB)};
      for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
      out.write(bytes, sizeof bytes);
      break;
    }
  }
}

/// Writes MessagePack values one after another.
class Pack {
public:
  Pack& nil() { return with([](auto& pk) { pk.pack_nil(); }); }
  Pack& boolean(bool value) { return with([&](auto& pk) { pk.pack(value); }); }
  /// The smallest unsigned form (positive fixint, uint 8/16/32/64).
  Pack& uint(std::uint64_t value) { return with([&](auto& pk) { pk.pack_uint64(value); }); }
  /// The smallest form of a signed value (negative ones signed, others unsigned).
  Pack& sint(std::int64_t value) { return with([&](auto& pk) { pk.pack_int64(value); }); }
  /// Always the int 8 marker, also for values that are not negative.
  Pack& i8(std::int8_t value) { return with([&](auto& pk) { pk.pack_fix_int8(value); }); }
  /// Always a float 32 or float 64 marker (the packer writes whole numbers as integers).
  Pack& f32(float value) { return float_bits(0xCA, std::bit_cast<std::uint32_t>(value), 4); }
  Pack& f64(double value) { return float_bits(0xCB, std::bit_cast<std::uint64_t>(value), 8); }
  Pack& str(std::string_view text) {
    return with([&](auto& pk) {
      pk.pack_str(static_cast<std::uint32_t>(text.size()));
      pk.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
    });
  }
  Pack& bin(std::string_view bytes) {
    return with([&](auto& pk) {
      pk.pack_bin(static_cast<std::uint32_t>(bytes.size()));
      pk.pack_bin_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    });
  }
  Pack& bin(std::initializer_list<std::uint8_t> bytes) {
    return bin(std::string_view(reinterpret_cast<const char*>(std::data(bytes)), bytes.size()));
  }
  Pack& array(std::uint32_t count) { return with([&](auto& pk) { pk.pack_array(count); }); }
  Pack& map(std::uint32_t count) { return with([&](auto& pk) { pk.pack_map(count); }); }
  Pack& ext(std::int8_t type, std::string_view data) {
    return with([&](auto& pk) {
      pk.pack_ext(data.size(), type);
      pk.pack_ext_body(data.data(), static_cast<std::uint32_t>(data.size()));
    });
  }
  /// Bytes written as they are (markers the packer would not choose, cut inputs).
  Pack& raw(std::initializer_list<std::uint8_t> bytes) {
    buffer_.write(reinterpret_cast<const char*>(std::data(bytes)), bytes.size());
    return *this;
  }
  /// The JSON value, converted.
  Pack& json(std::string_view text) {
    velkora_scene_descriptor::serde::JsonReader de(text);
    append_json_value(de, buffer_);
    return *this;
  }

  Bytes bytes() const {
    const auto* data = reinterpret_cast<const std::uint8_t*>(buffer_.data());
    return Bytes(data, data + buffer_.size());
  }
  operator Bytes() const { return bytes(); }

private:
  Pack& float_bits(std::uint8_t marker, std::uint64_t bits, int width) {
    buffer_.write(reinterpret_cast<const char*>(&marker), 1);
    for (int i = width - 1; i >= 0; --i) {
      const auto byte = static_cast<char>((bits >> (8 * i)) & 0xFF);
      buffer_.write(&byte, 1);
    }
    return *this;
  }

  template <class Write>
  Pack& with(Write&& write) {
    msgpack::packer<msgpack::sbuffer> pk(&buffer_);
    write(pk);
    return *this;
  }

  msgpack::sbuffer buffer_;
};

/// The MessagePack twin of a JSON document.
inline Bytes from_json_text(std::string_view text) { return Pack().json(text); }

/// The value read from `bytes`; a read error fails the test.
template <class T>
T read(const Bytes& bytes) {
  auto value = velkora_scene_descriptor::serde::from_msgpack<T>(bytes);
  if (!value) {
    ADD_FAILURE() << "reading failed: " << value.error().message();
    return T{};
  }
  return std::move(*value);
}

/// The debug text of the value read from `bytes`, or the message of the read error.
template <class T>
std::string outcome(const Bytes& bytes) {
  auto value = velkora_scene_descriptor::serde::from_msgpack<T>(bytes);
  return value ? velkora_scene_descriptor::serde::debug_text(*value) : value.error().message();
}

/// Input bytes and the debug text of the value they read to, or the read's message.
struct Case {
  Bytes input;
  std::string outcome;
};

template <class T>
void expect_outcomes(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(outcome<T>(cases[i].input), cases[i].outcome) << "case " << i;
  }
}

}  // namespace msgpack_support
