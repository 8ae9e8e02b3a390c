#pragma once

// The letters of USD names: a name begins with a letter or '_' and goes on with letters,
// digits and '_', where letters and digits are those of Unicode's identifier properties
// (XID_Start, XID_Continue), ASCII included.

namespace usd {

bool is_identifier_start(char32_t code_point);
bool is_identifier_continue(char32_t code_point);

}  // namespace usd
