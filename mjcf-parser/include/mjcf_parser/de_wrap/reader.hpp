#pragma once

// The tracked element reader: one generic reader that fills any declared element
// record (declare.hpp) from our XML tree and, on the way, keeps the position of
// every value it reads as a chain of links, so that the first failure leaves its
// path in the Track, and lists every attribute or element no record declares.
//
// An element is read as a map: its attributes first, in order, under "@" + name,
// then its content in document order: a child under its tag (all children of a
// list key are gathered at the first of them), the children no key names under
// "$value" when the record has that key, non-blank text under "$text" (or as an
// item of "$value"). Each key is read once; a key met again is a duplicate, a
// declared key missing at the end takes its absence rule.
//
// Every read that may hold an element is a step (step.hpp): nested elements are read
// with an explicit stack of steps, so a deep document does not deepen the call stack.

#include "mjcf_parser/de_wrap/declare.hpp"
#include "mjcf_parser/de_wrap/scalar.hpp"
#include "mjcf_parser/de_wrap/step.hpp"
#include "mjcf_parser/de_wrap/track.hpp"
#include "mjcf_parser/xml/dom.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace mjcf_parser::de_wrap {

/// A read record with the skipped entries (already filtered).
template <class R>
struct Tracked {
  R value;
  std::vector<Ignored> ignored;
  std::vector<Suggestion> suggestions;
};

namespace detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type { using type = T; };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using type = T; };
template <class T> struct IsArray : std::false_type {};
template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type {
  using type = T;
  static constexpr std::size_t size = N;
};

template <class T>
using StripOptional = std::conditional_t<IsOptional<T>::value, typename IsOptional<T>::type, T>;

template <class T>
concept Scalar = std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, float> ||
                 std::is_same_v<T, double> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint8_t> ||
                 std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>;

template <class T>
concept Item = Scalar<T> || decl::Keyword<T> || decl::Element<T> || decl::TaggedFamily<T>;

/// Whether a key of member type M gathers every child of its tag into one list.
template <class M>
constexpr bool is_list_member = IsVector<StripOptional<M>>::value;

/// The text that names what a member of type T expects, in invalid-type messages.
template <class T>
std::string expectation() {
  if constexpr (IsOptional<T>::value) return "option";
  else if constexpr (IsVector<T>::value) return "a sequence";
  else if constexpr (IsArray<T>::value) return "an array of length " + std::to_string(IsArray<T>::size);
  else if constexpr (std::is_same_v<T, std::string>) return "a string";
  else if constexpr (std::is_same_v<T, bool>) return "a boolean";
  else if constexpr (std::is_same_v<T, float>) return "f32";
  else if constexpr (std::is_same_v<T, double>) return "f64";
  else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  else if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>) return "usize";
  else if constexpr (decl::Element<T>) return "struct " + std::string(decl::record_name<T>());
  else return "enum " + std::string(decl::record_name<T>());
}

/// Text of a value: an attribute or a text node, with its references still to be
/// resolved unless `escaped` is false (CDATA, or text already resolved).
struct TextValue {
  std::string_view raw;
  bool escaped = true;
};

/// One map entry of an element.
struct Entry {
  enum class Kind { attribute, text, child, children, mixed };
  Kind kind = Kind::attribute;
  std::string key;
  TextValue text;
  std::vector<const xml::Node*> nodes;  // child: one element; children, mixed: in document order
  std::span<const std::string_view> siblings;  // mixed: the tags of the element's other child keys
};

std::expected<std::string, ReadError> resolve(TextValue text);

/// The text content of an element (its text and CDATA nodes, references resolved).
std::expected<std::string, ReadError> element_text(const xml::Element& element);

bool is_blank(std::string_view text);

/// The declared attribute key (of `keys`) within two edits of the attribute key
/// `key`, the closest and then the first; none when no key is that close.
std::optional<std::string_view> closest_attribute(std::string_view key, std::span<const std::string_view> keys);

/// The source tag of `element` (its `__info` attribute, resolved), or none.
std::optional<std::string> source_tag_of(const xml::Element& element);

/// Makes the source tag of `element` current while it is read: every error and
/// skipped entry of the element names the element's own line, not the line of the
/// element read before it.
class OwnTag {
public:
  OwnTag(const xml::Element& element, Track& track) : track_(track), outer_(track.info()) {
    if (std::optional<std::string> tag = source_tag_of(element)) track.capture(std::move(*tag));
  }
  /// The tag of the enclosing element again (a read without tags keeps the last).
  void leave() {
    if (outer_) track_.capture(std::move(*outer_));
  }

private:
  Track& track_;
  std::optional<std::string> outer_;
};

/// Reads a skipped element: captures its source tag and lists every other attribute
/// and child element (depth first, a child after its own content), with its own
/// stack of open elements.
std::expected<void, ReadError> skip_element(const xml::Element& element, const Chain& link, Track& track);

/// A step giving a T or the failure of its read.
template <class T>
using ReadStep = Step<std::expected<T, ReadError>>;

template <class T>
ReadStep<T> read_element(const xml::Element& element, const Chain& link, Track& track);

template <class T>
std::expected<T, ReadError> fail(ReadError error, const Chain& link, Track& track) {
  track.record_error_path(link);
  return std::unexpected(std::move(error));
}

/// The tags of a family, in declaration order.
template <decl::TaggedFamily V>
std::vector<std::string_view> tag_words() {
  std::vector<std::string_view> words;
  tarven_utils::flat_apply([&](const auto&... tags) { (words.push_back(tags.text), ...); }, decl::declaration<V>().tags);
  return words;
}

/// A single value from text: a scalar, a keyword, or (failing) a record.
template <Item T>
std::expected<T, ReadError> read_text(TextValue value, const Chain& link, Track& track) {
  std::expected<std::string, ReadError> text = resolve(value);
  if (!text) return fail<T>(std::move(text.error()), link, track);
  auto convert = [&](auto parsed) -> std::expected<T, ReadError> {
    if (parsed) return T(*parsed);
    if constexpr (std::is_floating_point_v<T>) {
      if (is_number_text(*text)) return fail<T>(out_of_range_string(*text, expectation<T>()), link, track);
    }
    return fail<T>(invalid_type_string(*text, expectation<T>()), link, track);
  };
  if constexpr (std::is_same_v<T, std::string>) return std::move(*text);
  else if constexpr (std::is_same_v<T, bool>) return convert(parse_bool(*text));
  else if constexpr (std::is_same_v<T, float>) return convert(parse_f32(*text));
  else if constexpr (std::is_same_v<T, double>) return convert(parse_f64(*text));
  else if constexpr (std::is_same_v<T, std::int32_t>) return convert(parse_i32(*text));
  else if constexpr (std::is_same_v<T, std::uint8_t>) return convert(parse_u8(*text));
  else if constexpr (std::is_same_v<T, std::uint32_t>) return convert(parse_u32(*text));
  else if constexpr (std::is_same_v<T, std::uint64_t>) return convert(parse_u64(*text));
  else if constexpr (decl::Keyword<T>) {
    const auto& keywords = decl::declaration<T>();
    for (const auto& word : keywords.words) {
      if (word.text == *text) return word.value;
    }
    if (keywords.fallback) return *keywords.fallback;
    std::array<std::string_view, std::tuple_size_v<decltype(keywords.words)>> words{};
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = keywords.words[i].text;
    return fail<T>(unknown_variant(*text, words), link, track);
  } else if constexpr (decl::TaggedFamily<T>) {
    return fail<T>(unknown_variant(*text, tag_words<T>()), link, track);
  } else {
    return fail<T>(invalid_type_string(*text, expectation<T>()), link, track);
  }
}

/// Calls `f` on the element of index `i` of a flat tuple and returns what it gives.
template <class Tuple, class F, std::size_t... I>
auto select(const Tuple& tuple, std::size_t i, F& f, std::index_sequence<I...>) {
  using R = decltype(f(tarven_utils::flat_get<0>(tuple)));
  std::optional<R> result;
  ((i == I ? (result.emplace(f(tarven_utils::flat_get<I>(tuple))), 0) : 0), ...);
  return std::move(*result);
}

/// The tags of a family followed by `siblings`: every element that may stand where
/// an item of the family is read.
template <decl::TaggedFamily V>
std::vector<std::string_view> item_words(std::span<const std::string_view> siblings) {
  std::vector<std::string_view> words = tag_words<V>();
  words.insert(words.end(), siblings.begin(), siblings.end());
  return words;
}

/// One child element of a mixed list, read as the record its tag names; an unknown
/// tag is refused at its own line, listing the family's tags and `siblings`.
template <decl::TaggedFamily V>
ReadStep<V> read_tagged(const xml::Element& element, const Chain& link, Track& track,
                        std::span<const std::string_view> siblings) {
  const std::string tag(xml::local_name(element.name));
  const std::vector<std::string_view> words = tag_words<V>();
  const std::size_t index = static_cast<std::size_t>(std::find(words.begin(), words.end(), tag) - words.begin());
  if (index == words.size()) {
    OwnTag own(element, track);
    co_return fail<V>(unknown_variant(tag, item_words<V>(siblings)), link, track);
  }
  const auto& tags = decl::declaration<V>().tags;
  const Chain variant = Chain::variant(link, tag);
  const Chain payload = Chain::transparent(variant, ChainKind::VariantPayload);
  auto read_payload = [&](const auto& candidate) -> ReadStep<V> {
    using Payload = typename std::decay_t<decltype(candidate)>::payload_type;
    std::expected<Payload, ReadError> read = co_await read_element<Payload>(element, payload, track);
    if (!read) {
      track.record_error_path(variant);
      co_return std::unexpected(std::move(read.error()));
    }
    co_return V(std::move(*read));
  };
  co_return co_await select(tags, index, read_payload,
                            std::make_index_sequence<std::decay_t<decltype(tags)>::size>{});
}

/// One value read from a child node: a child element, or a text node of a mixed list
/// (`siblings` as for `read_tagged`).
template <Item T>
ReadStep<T> read_item(const xml::Node& node, const Chain& link, Track& track,
                      std::span<const std::string_view> siblings = {}) {
  if (const xml::Element* element = node.element()) {
    if constexpr (decl::Element<T>) co_return co_await read_element<T>(*element, link, track);
    else if constexpr (decl::TaggedFamily<T>) co_return co_await read_tagged<T>(*element, link, track, siblings);
    else {
      std::expected<std::string, ReadError> text = element_text(*element);
      if (!text) co_return fail<T>(std::move(text.error()), link, track);
      co_return read_text<T>(TextValue{*text, false}, link, track);
    }
  }
  const xml::Markup& markup = *node.markup();
  if constexpr (decl::TaggedFamily<T>) {
    co_return fail<T>(unknown_variant("$text", item_words<T>(siblings)), link, track);
  } else {
    co_return read_text<T>(TextValue{markup.raw, markup.kind == xml::Markup::Kind::text}, link, track);
  }
}

/// A member read from text: an attribute value or a text node. Nothing nested is
/// read, so this is a plain call.
template <class M>
std::expected<M, ReadError> read_text_value(TextValue text, const Chain& link, Track& track) {
  if constexpr (IsOptional<M>::value) {
    Chain inner = Chain::transparent(link, ChainKind::Optional);
    auto value = read_text_value<typename IsOptional<M>::type>(text, inner, track);
    if (!value) return fail<M>(std::move(value.error()), link, track);
    return M(std::move(*value));
  } else if constexpr (IsVector<M>::value || IsArray<M>::value) {
    using T = std::conditional_t<IsVector<M>::value, typename IsVector<M>::type, typename IsArray<M>::type>;
    static_assert(Item<T>, "list items must be scalars, keywords, element records or a tagged family");
    std::expected<std::string, ReadError> resolved = resolve(text);
    if (!resolved) return fail<M>(std::move(resolved.error()), link, track);
    const std::vector<std::string_view> items = split_items(*resolved);
    M out{};
    if constexpr (IsArray<M>::value) {
      constexpr std::size_t n = IsArray<M>::size;
      for (std::size_t i = 0; i < n; ++i) {
        if (i >= items.size()) return fail<M>(invalid_length(i, expectation<M>()), link, track);
        Chain at = Chain::index_of(link, i);
        auto value = read_text<T>(TextValue{items[i], false}, at, track);
        if (!value) return fail<M>(std::move(value.error()), link, track);
        out[i] = std::move(*value);
      }
      if (items.size() > n) return fail<M>(too_many_elements(n), link, track);
    } else {
      out.reserve(items.size());
      for (std::size_t i = 0; i < items.size(); ++i) {
        Chain at = Chain::index_of(link, i);
        auto value = read_text<T>(TextValue{items[i], false}, at, track);
        if (!value) return fail<M>(std::move(value.error()), link, track);
        out.push_back(std::move(*value));
      }
    }
    return out;
  } else {
    static_assert(Item<M>, "unsupported member type in an element declaration");
    return read_text<M>(text, link, track);
  }
}

/// A member read from child nodes: one child, all children of a list key, or the
/// mixed content.
template <class M>
ReadStep<M> read_node_value(const Entry& entry, const Chain& link, Track& track) {
  if constexpr (IsOptional<M>::value) {
    Chain inner = Chain::transparent(link, ChainKind::Optional);
    auto value = co_await read_node_value<typename IsOptional<M>::type>(entry, inner, track);
    if (!value) co_return fail<M>(std::move(value.error()), link, track);
    co_return M(std::move(*value));
  } else if constexpr (IsVector<M>::value || IsArray<M>::value) {
    using T = std::conditional_t<IsVector<M>::value, typename IsVector<M>::type, typename IsArray<M>::type>;
    static_assert(Item<T>, "list items must be scalars, keywords, element records or a tagged family");
    M out{};
    if constexpr (IsArray<M>::value) {
      constexpr std::size_t n = IsArray<M>::size;
      for (std::size_t i = 0; i < n; ++i) {
        if (i >= entry.nodes.size()) co_return fail<M>(invalid_length(i, expectation<M>()), link, track);
        Chain at = Chain::index_of(link, i);
        auto value = co_await read_item<T>(*entry.nodes[i], at, track, entry.siblings);
        if (!value) co_return fail<M>(std::move(value.error()), link, track);
        out[i] = std::move(*value);
      }
      if (entry.nodes.size() > n) co_return fail<M>(too_many_elements(n), link, track);
    } else {
      out.reserve(entry.nodes.size());
      for (std::size_t i = 0; i < entry.nodes.size(); ++i) {
        Chain at = Chain::index_of(link, i);
        auto value = co_await read_item<T>(*entry.nodes[i], at, track, entry.siblings);
        if (!value) co_return fail<M>(std::move(value.error()), link, track);
        out.push_back(std::move(*value));
      }
    }
    co_return out;
  } else {
    static_assert(Item<M>, "unsupported member type in an element declaration");
    co_return co_await read_item<M>(*entry.nodes.front(), link, track, entry.siblings);
  }
}

/// Runs `f(key)` on the key of index `i` of a declaration's keys.
template <class Keys, class F, std::size_t... I>
void with_key(const Keys& keys, std::size_t i, F&& f, std::index_sequence<I...>) {
  ((i == I ? (f(tarven_utils::flat_get<I>(keys)), 0) : 0), ...);
}

template <class T>
ReadStep<T> read_element(const xml::Element& element, const Chain& link, Track& track) {
  const auto& declaration = decl::declaration<T>();
  using Keys = std::decay_t<decltype(declaration.keys)>;
  constexpr std::size_t count = Keys::size;
  constexpr auto sequence = std::make_index_sequence<count>{};

  std::array<std::string_view, count> names{};
  std::array<bool, count> gathers{};
  tarven_utils::flat_apply(
      [&](const auto&... keys) {
        std::size_t i = 0;
        ((names[i] = keys.text,
          gathers[i] = is_list_member<typename std::decay_t<decltype(keys)>::member_type>, ++i),
         ...);
      },
      declaration.keys);
  auto find = [&](std::string_view key) -> std::size_t {
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] == key) return i;
    }
    return count;
  };
  // The tags of the child elements read into keys of their own: with the family of
  // "$value", every element that may stand in this one.
  std::vector<std::string_view> child_keys;
  for (std::string_view name : names) {
    if (!name.starts_with('@') && !name.starts_with('$')) child_keys.push_back(name);
  }
  const bool captures = find("@__info") < count;
  const bool has_value = find("$value") < count;
  const bool has_text = find("$text") < count;

  OwnTag own(element, track);
  T record{};
  std::array<bool, count> seen{};
  std::optional<ReadError> error;

  // Lists an entry no member takes as skipped, refuses a key met before, and gives
  // the index of the key to read otherwise.
  auto admit = [&](const Entry& entry, const Chain& key_link, std::optional<ReadError>& failure)
      -> std::optional<std::size_t> {
    std::size_t index = find(entry.key);
    if (index == count) {
      if (entry.kind == Entry::Kind::child) {
        OwnTag skipped_tag(*entry.nodes.front()->element(), track);
        auto skipped = skip_element(*entry.nodes.front()->element(), key_link, track);
        if (!skipped) {
          failure = std::move(skipped.error());
          return std::nullopt;
        }
        track.add_ignored(key_link);
        skipped_tag.leave();
        return std::nullopt;
      }
      track.add_ignored(key_link);
      if (entry.kind == Entry::Kind::attribute) {
        if (std::optional<std::string_view> candidate = closest_attribute(entry.key, names))
          track.add_suggestion(entry.key.substr(1), std::string(candidate->substr(1)));
      }
      return std::nullopt;
    }
    if (seen[index]) {
      // The repeated child is the failing element.
      if (entry.kind == Entry::Kind::child) {
        if (std::optional<std::string> tag = source_tag_of(*entry.nodes.front()->element())) track.capture(std::move(*tag));
      }
      failure = duplicate_field(entry.key);
      return std::nullopt;
    }
    seen[index] = true;
    return index;
  };

  // Reads an attribute or text entry into its member; gives the failure, if any.
  auto handle_text = [&](const Entry& entry) -> std::optional<ReadError> {
    Chain key_link = Chain::key(link, entry.key);
    std::optional<ReadError> failure;
    const std::optional<std::size_t> index = admit(entry, key_link, failure);
    if (!index) return failure;
    with_key(
        declaration.keys, *index,
        [&](const auto& key) {
          using M = typename std::decay_t<decltype(key)>::member_type;
          if (captures && entry.key == "@__info") {
            if constexpr (std::is_same_v<M, std::string>) {
              std::expected<std::string, ReadError> text = resolve(entry.text);
              if (!text) {
                track.record_error_path(key_link);
                failure = std::move(text.error());
                return;
              }
              track.capture(*text);
              record.*(key.member) = std::move(*text);
              return;
            }
          }
          std::expected<M, ReadError> value = read_text_value<M>(entry.text, key_link, track);
          if (!value) {
            failure = std::move(value.error());
            return;
          }
          record.*(key.member) = std::move(*value);
        },
        sequence);
    return failure;
  };

  // Reads an entry of child nodes into its member; gives the failure, if any.
  auto handle_nodes = [&](const Entry& entry) -> Step<std::optional<ReadError>> {
    Chain key_link = Chain::key(link, entry.key);
    std::optional<ReadError> failure;
    const std::optional<std::size_t> index = admit(entry, key_link, failure);
    if (!index) co_return failure;
    auto read_key = [&](const auto& key) -> Step<std::optional<ReadError>> {
      using M = typename std::decay_t<decltype(key)>::member_type;
      std::expected<M, ReadError> value = co_await read_node_value<M>(entry, key_link, track);
      if (!value) co_return std::move(value.error());
      record.*(key.member) = std::move(*value);
      co_return std::nullopt;
    };
    co_return co_await select(declaration.keys, *index, read_key, sequence);
  };

  for (const xml::Attribute& attribute : element.attributes) {
    error = handle_text(
        Entry{Entry::Kind::attribute, xml::attribute_key(attribute.name), TextValue{attribute.raw_value, true}, {}, {}});
    if (error) co_return fail<T>(std::move(*error), link, track);
  }

  auto is_item_text = [&](const xml::Node& node) {
    const xml::Markup* markup = node.markup();
    return markup != nullptr &&
           (markup->kind == xml::Markup::Kind::text || markup->kind == xml::Markup::Kind::cdata) &&
           !is_blank(markup->raw);
  };
  auto key_of_child = [&](const xml::Element& child) -> std::size_t {
    std::string_view tag = xml::local_name(child.name);
    std::size_t index = find(tag);
    return tag.starts_with('@') || tag.starts_with('$') ? count : index;
  };
  std::array<bool, count> gathered{};
  bool mixed_gathered = false;
  for (const xml::Node& node : element.children) {
    if (const xml::Element* child = node.element()) {
      std::size_t index = key_of_child(*child);
      if (index < count && gathers[index]) {
        if (gathered[index]) continue;
        gathered[index] = true;
        Entry entry{Entry::Kind::children, std::string(names[index]), {}, {}, {}};
        for (const xml::Node& other : element.children) {
          if (const xml::Element* sibling = other.element(); sibling && key_of_child(*sibling) == index)
            entry.nodes.push_back(&other);
        }
        error = co_await handle_nodes(entry);
      } else if (index == count && has_value) {
        if (mixed_gathered) continue;
        mixed_gathered = true;
        Entry entry{Entry::Kind::mixed, "$value", {}, {}, child_keys};
        for (const xml::Node& other : element.children) {
          const xml::Element* sibling = other.element();
          if ((sibling && key_of_child(*sibling) == count) || (!sibling && !has_text && is_item_text(other)))
            entry.nodes.push_back(&other);
        }
        error = co_await handle_nodes(entry);
      } else {
        const Entry entry{Entry::Kind::child, std::string(xml::local_name(child->name)), {}, {&node}, {}};
        error = co_await handle_nodes(entry);
      }
    } else if (is_item_text(node)) {
      if (!has_text && has_value) {
        if (mixed_gathered) continue;
        mixed_gathered = true;
        Entry entry{Entry::Kind::mixed, "$value", {}, {}, child_keys};
        for (const xml::Node& other : element.children) {
          const xml::Element* sibling = other.element();
          if ((sibling && key_of_child(*sibling) == count) || (!sibling && is_item_text(other)))
            entry.nodes.push_back(&other);
        }
        error = co_await handle_nodes(entry);
      } else {
        const xml::Markup& markup = *node.markup();
        error = handle_text(Entry{Entry::Kind::text, "$text", TextValue{markup.raw, markup.kind == xml::Markup::Kind::text}, {}, {}});
      }
    }
    if (error) co_return fail<T>(std::move(*error), link, track);
  }

  for (std::size_t index = 0; index < count && !error; ++index) {
    if (seen[index]) continue;
    with_key(
        declaration.keys, index,
        [&](const auto& key) {
          using K = std::decay_t<decltype(key)>;
          using M = typename K::member_type;
          if constexpr (K::required) {
            error = missing_field(key.text);
          } else if constexpr (K::has_default) {
            record.*(key.member) = key.make_default();
          } else if constexpr (IsOptional<M>::value || IsVector<M>::value) {
            record.*(key.member) = M{};
          } else if constexpr (std::is_same_v<M, std::string>) {
            if (key.text == "@__info") record.*(key.member) = std::string();
            else error = missing_field(key.text);
          } else {
            error = missing_field(key.text);
          }
        },
        sequence);
  }
  if (error) co_return fail<T>(std::move(*error), link, track);
  own.leave();
  co_return record;
}

}  // namespace detail

/// Reads the root element of `document` as the record R.
template <decl::Element R>
std::expected<Tracked<R>, Error> deserialize(const xml::Document& document) {
  Track track;
  Chain root = Chain::root();
  std::expected<R, ReadError> value = [&]() -> std::expected<R, ReadError> {
    const xml::Element* element = document.root();
    if (element == nullptr) return detail::fail<R>(ReadError{"missing root element"}, root, track);
    return detail::read_element<R>(*element, root, track).run();
  }();
  if (!value) {
    std::optional<std::string> info = track.info();
    return std::unexpected(Error{std::move(track).path(), std::move(info), std::move(value.error())});
  }
  std::vector<Suggestion> suggestions = std::move(track).suggestions();
  return Tracked<R>{std::move(*value), std::move(track).ignored(), std::move(suggestions)};
}

}  // namespace mjcf_parser::de_wrap
