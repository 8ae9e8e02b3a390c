#pragma once

// Line ends and encodings of the mesh readers' text formats, alike in every reader.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace common_compiler::mesh::detail {

/// The line (from 1) holding byte `offset` of `text`; LF, CRLF and a lone CR each end one line.
std::size_t line_at(std::string_view text, std::size_t offset);

/// `text` with each lone CR made a LF, for a reader that counts lines by LF only.
std::string lone_cr_as_lf(std::string_view text);

/// The text after a UTF-8 byte-order mark (if any), or "text encoded as {encoding} is not
/// read; save it as UTF-8" for UTF-16 or UTF-32, told by its byte-order mark or, without
/// one, by an ASCII character and a zero byte as the first two bytes.
std::expected<std::string_view, std::string> utf8_text(std::string_view bytes);

}  // namespace common_compiler::mesh::detail
