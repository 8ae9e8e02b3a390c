#pragma once

// The tracked read of a whole MJCF model instantiates the reader of every element
// record. It is compiled once, in the library; files that read a model with
// `read_tracked<model::Mujoco>` include this header and call that copy.

#include "mjcf_parser/elements/mujoco.hpp"
#include "mjcf_parser/read.hpp"

#include <expected>
#include <string_view>

namespace mjcf_parser {

extern template std::expected<model::Mujoco, ParseError> read_tracked<model::Mujoco>(const xml::Document& document);
extern template std::expected<model::Mujoco, ParseError> read_tracked<model::Mujoco>(std::string_view bytes);

}  // namespace mjcf_parser
