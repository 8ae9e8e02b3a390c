#pragma once

// Character and entity references of XML text.

#include <expected>
#include <string>
#include <string_view>

namespace mjcf_parser::xml {

/// `raw` with the five predefined entities (&lt; &gt; &amp; &apos; &quot;) and the
/// character references (&#N; &#xH;) resolved. Any other reference, or an "&"
/// without its ";", fails with a description of the fault.
std::expected<std::string, std::string> unescape(std::string_view raw);

/// `text` with & < > ' and " written as entity references, for an attribute value.
std::string escape(std::string_view text);

}  // namespace mjcf_parser::xml
