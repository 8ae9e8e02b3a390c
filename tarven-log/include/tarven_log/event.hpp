#pragma once

// Events of the logging facade: the call site's metadata and its named fields.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarven_log/level.hpp"
#include "tarven_utils/text.hpp"

namespace tarven_log {

/// What is known about a call site. All texts are borrowed from the caller for the
/// duration of one event.
struct Metadata {
  std::string_view name = {};  ///< "event <file>:<line>" for the logging macros
  std::string_view target = {};
  Level level = Level::Info;
  std::optional<std::string_view> module_path = std::nullopt;
  std::optional<std::string_view> file = std::nullopt;
  std::optional<std::uint32_t> line = std::nullopt;
};

/// One named value of an event, kept in its debug form (text quoted and escaped,
/// floats in shortest round-trip digits). The field `message` holds the formatted
/// message text itself.
struct Field {
  std::string_view name;
  std::string value;
};

/// One event: the call site's metadata and its fields in call order.
class Event {
public:
  Event(const Metadata& metadata, std::vector<Field> fields)
      : metadata_(metadata), fields_(std::move(fields)) {}

  const Metadata& metadata() const { return metadata_; }
  std::span<const Field> fields() const { return fields_; }

private:
  const Metadata& metadata_;
  std::vector<Field> fields_;
};

/// A field whose value takes its debug form.
template <class T>
Field field(std::string_view name, const T& value) {
  return Field{name, tarven_utils::text::debug(value)};
}

namespace detail {
inline void append_fields(std::vector<Field>&) {}

template <class T, class... Rest>
void append_fields(std::vector<Field>& out, std::string_view name, const T& value,
                   const Rest&... rest) {
  out.push_back(field(name, value));
  append_fields(out, rest...);
}
}  // namespace detail

/// The fields of a logging call: the formatted `message` first, then the named
/// values given as name, value, name, value, ...
template <class... NameValuePairs>
std::vector<Field> fields(std::string message, const NameValuePairs&... pairs) {
  static_assert(sizeof...(NameValuePairs) % 2 == 0, "fields are given as name, value pairs");
  std::vector<Field> out;
  out.reserve(1 + sizeof...(NameValuePairs) / 2);
  out.push_back(Field{"message", std::move(message)});
  detail::append_fields(out, pairs...);
  return out;
}

/// The console's one-line text of an event's fields: the message as it is, then every
/// other field as name=value (debug form), separated by single spaces.
std::string format_fields(const Event& event);

}  // namespace tarven_log
