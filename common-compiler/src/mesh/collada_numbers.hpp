#pragma once

// The real numbers of a COLLADA document, checked against the shared number grammar before
// the COLLADA importer sees them: the importer reads `0x1p3` as 0, `1_000` as 1, `1.5abc` as
// 1.5 and a number past the float range as whatever its digits overflow to; a count of
// `3abc` as 3 and one of `-1` as the largest unsigned number.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace common_compiler::mesh {

/// A value that is not a finite decimal 32-bit number, with the line it is on.
struct BadColladaNumber {
  std::size_t line = 0;
  std::string message;  // "<{element} id=\"{id}\"> value `{token}` is not a finite decimal number"
};

/// Every `count`, `stride`, `offset` and `set` attribute is a whole number in [0, 2^32 - 1]
/// (blanks around it aside): "<{element} id=\"{id}\"> {attribute} `{token}` is not a whole
/// number in [0, 4294967295]" (the element shown with its `source` where it has no id, the
/// token cut short), with the line the element starts on.
std::expected<void, BadColladaNumber> check_collada_integers(const pugi::xml_document& document, std::string_view text);

/// Every token of the elements whose text is a list of reals (`float_array`, `matrix`,
/// `translate`, `rotate`, `scale`, `lookat`, `skew`, `color`, `float`) is a finite decimal
/// 32-bit number. `text` is the document's text, for lines.
std::expected<void, BadColladaNumber> check_collada_numbers(const pugi::xml_document& document, std::string_view text);

}  // namespace common_compiler::mesh
