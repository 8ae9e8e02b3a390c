#include "mjcf_parser/elements/parse_extended_buf.hpp"

#include "mjcf_parser/elements/apply_default.hpp"
#include "mjcf_parser/elements/model_checks.hpp"
#include "mjcf_parser/read_mujoco.hpp"
#include "readers/element_readers.hpp"

namespace mjcf_parser {

template std::expected<model::Mujoco, ParseError> read_tracked<model::Mujoco>(std::string_view bytes);

std::expected<model::Mujoco, ParseError> parse_extended_buf(std::string_view bytes) {
  auto read = read_tracked<model::Mujoco>(bytes);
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
