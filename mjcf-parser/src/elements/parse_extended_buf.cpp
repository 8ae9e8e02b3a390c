#include "mjcf_parser/elements/parse_extended_buf.hpp"

#include "mjcf_parser/elements/apply_default.hpp"
#include "mjcf_parser/elements/model_checks.hpp"
#include "mjcf_parser/read_mujoco.hpp"
#include "mjcf_parser/xml/escape.hpp"
#include "readers/element_readers.hpp"

#include <fmt/format.h>

namespace mjcf_parser {

template std::expected<model::Mujoco, ParseError> read_tracked<model::Mujoco>(const xml::Document& document);
template std::expected<model::Mujoco, ParseError> read_tracked<model::Mujoco>(std::string_view bytes);

namespace {

/// A document whose top-level element is not <mujoco> (a URDF <robot>, an HTML page,
/// a package manifest) is no MJCF model: read anyway, every child would be skipped
/// and the file would load as an empty model.
std::expected<void, ParseError> check_root_element(const xml::Document& document) {
  const xml::Element* root = document.root();
  if (root == nullptr || root->name == "mujoco") return {};
  std::string where;
  for (const xml::Attribute& attribute : root->attributes) {
    if (attribute.name != "__info") continue;
    if (auto tag = xml::unescape(attribute.raw_value)) where = " " + *tag;
  }
  return std::unexpected(
      ParseError::read_failed(fmt::format("unexpected root element `{}`; expected <mujoco>{}", root->name, where)));
}

}  // namespace

std::expected<model::Mujoco, ParseError> parse_extended_buf(std::string_view bytes) {
  auto document = parse_xml(bytes);
  if (!document) return std::unexpected(std::move(document.error()));
  if (auto root = check_root_element(*document); !root) return std::unexpected(std::move(root.error()));
  auto read = read_tracked<model::Mujoco>(*document);
  if (!read) return std::unexpected(std::move(read.error()));
  model::Mujoco mujoco = std::move(*read);
  auto map = model::default_::DefaultMap::new_(std::exchange(mujoco.default_, {}));
  if (!map) return std::unexpected(std::move(map.error()));
  if (auto applied = model::default_::apply_default(mujoco, *map); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  if (auto checked = model::validate(mujoco); !checked) return std::unexpected(std::move(checked.error()));
  return mujoco;
}

}  // namespace mjcf_parser
