#pragma once

// What a target tells its driver about how an input ended: the reader's error text, or
// "ok". The driver of this folder keeps an input that ends in a kind of outcome not seen
// before as a new starting point for mutations; other engines ignore it.

#include <string_view>

namespace tarven_fuzz {

void note_outcome(std::string_view outcome);

}  // namespace tarven_fuzz

#include <expected>

namespace tarven_fuzz {

/// "ok", or the error's message.
template <class T, class E>
void note_outcome_of(const std::expected<T, E>& result) {
  if (result) {
    note_outcome("ok");
  } else {
    note_outcome(result.error().message());
  }
}

}  // namespace tarven_fuzz
