/*
 * Turns raw XML text into strings and steps over elements that are not wanted, reporting what was
 * passed over. Text goes through one resolving step, so a bad entity reference comes back as a
 * ReadError carrying the description from the unescaping. Skipping walks the subtree with an
 * explicit stack and feeds a Track, whose current source tag is attached to the entries added, so
 * the order of capturing tags and adding entries matters.
 */
#include "mjcf_parser/de_wrap/reader.hpp"

#include "mjcf_parser/utils/edit_distance.hpp"
#include "mjcf_parser/xml/escape.hpp"

#include <algorithm>
#include <deque>

namespace mjcf_parser::de_wrap::detail {

std::expected<std::string, ReadError> resolve(TextValue text) {
  if (!text.escaped) return std::string(text.raw);
  std::expected<std::string, std::string> resolved = xml::unescape(text.raw);
  if (!resolved) return std::unexpected(ReadError{std::move(resolved.error())});
  return std::move(*resolved);
}

// Joins text and CDATA children in document order, so text split by a comment is rejoined; child
// elements contribute nothing. CDATA is passed as not escaped, which keeps an ampersand in it
// literal.
std::expected<std::string, ReadError> element_text(const xml::Element& element) {
  std::string text;
  for (const xml::Node& node : element.children) {
    const xml::Markup* markup = node.markup();
    if (markup == nullptr) continue;
    if (markup->kind != xml::Markup::Kind::text && markup->kind != xml::Markup::Kind::cdata) continue;
    std::expected<std::string, ReadError> part = resolve(TextValue{markup->raw, markup->kind == xml::Markup::Kind::text});
    if (!part) return part;
    text += *part;
  }
  return text;
}

bool is_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::optional<std::string_view> closest_attribute(std::string_view key, std::span<const std::string_view> keys) {
  constexpr std::size_t kMaxEdits = 2;
  std::optional<std::string_view> best;
  std::size_t best_distance = kMaxEdits + 1;
  if (!key.starts_with('@')) return best;
  for (std::string_view candidate : keys) {
    if (!candidate.starts_with('@') || candidate == "@__info") continue;
    const std::size_t distance = utils::edit_distance(key.substr(1), candidate.substr(1));
    // The strict comparison keeps the earliest of equally close keys, and starting from 3 admits
    // distances 0 to 2: `@rnage` is 1 from `@range`, so `@range` replaces an earlier candidate at
    // distance 2.
    if (distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

std::optional<std::string> source_tag_of(const xml::Element& element) {
  for (const xml::Attribute& attribute : element.attributes) {
    if (attribute.name != "__info") continue;
    std::expected<std::string, std::string> tag = xml::unescape(attribute.raw_value);
    if (tag) return std::move(*tag);
  }
  return std::nullopt;
}

namespace {

/// Captures the source tag of a skipped element and lists its other attributes.
std::expected<void, ReadError> skip_attributes(const xml::Element& element, const Chain& link, Track& track) {
  for (const xml::Attribute& attribute : element.attributes) {
    Chain key = Chain::key(link, xml::attribute_key(attribute.name));
    if (key.text == "@__info") {
      std::expected<std::string, ReadError> tag = resolve(TextValue{attribute.raw_value, true});
      if (!tag) {
        track.record_error_path(key);
        return std::unexpected(std::move(tag.error()));
      }
      // Attributes added after this carry the new tag. Include expansion writes `__info` first, so
      // the element's other attributes are listed at its own line.
      track.capture(std::move(*tag));
    } else {
      track.add_ignored(key);
    }
  }
  return {};
}

}  // namespace

std::expected<void, ReadError> skip_element(const xml::Element& element, const Chain& link, Track& track) {
  struct Open {
    const xml::Element* element;
    Chain link;
    std::size_t next = 0;
    std::optional<std::string> outer;  // the source tag current before it
  };
  // A deque keeps every open link in place while deeper ones come and go: each
  // link points at its parent's.
  std::deque<Open> open;
  if (auto skipped = skip_attributes(element, link, track); !skipped) return skipped;
  open.push_back(Open{&element, link, 0, std::nullopt});
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.element->children.size()) {
      // A nested element is listed after its content, at its own line; the outermost
      // by the caller.
      if (open.size() > 1) {
        track.add_ignored(top.link);
        if (top.outer) track.capture(std::move(*top.outer));
      }
      open.pop_back();
      continue;
    }
    // The index moves on before descending, so the walk resumes at the next sibling once the child
    // is popped.
    const xml::Node& node = top.element->children[top.next++];
    if (const xml::Element* child = node.element()) {
      // The current tag is saved before skip_attributes captures the child's own. The child is
      // pushed first so that its link already has its final place when attribute keys are chained
      // to it.
      open.push_back(Open{child, Chain::key(top.link, std::string(xml::local_name(child->name))), 0, track.info()});
      if (auto skipped = skip_attributes(*child, open.back().link, track); !skipped) {
        // An error bypasses the normal closing step, so the nested elements still open are listed
        // here, innermost first. Index 0 is left to the caller.
        for (std::size_t i = open.size() - 1; i > 0; --i) track.add_ignored(open[i].link);
        return skipped;
      }
    } else if (const xml::Markup* markup = node.markup();
               (markup->kind == xml::Markup::Kind::text || markup->kind == xml::Markup::Kind::cdata) &&
               !is_blank(markup->raw)) {
      track.add_ignored(Chain::key(top.link, "$text"));
    }
  }
  return {};
}

}  // namespace mjcf_parser::de_wrap::detail
