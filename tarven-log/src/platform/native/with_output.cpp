#include "tarven_log/platform/native/with_output.hpp"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "console_layer.hpp"
#include "tarven_utils/utf8.hpp"

namespace tarven_log::platform::native {

namespace {
/// Colour goes only to a terminal: a pipe or a file gets plain text. On a terminal it
/// stays on unless NO_COLOR holds a non-empty UTF-8 value.
bool colour_wanted(std::FILE* out) {
  const int fd = fileno(out);
  if (fd < 0 || isatty(fd) == 0) return false;
  const char* no_color = std::getenv("NO_COLOR");
  return no_color == nullptr || *no_color == '\0' || !tarven_utils::text::is_valid_utf8(no_color);
}
}  // namespace

LayeredSubscriber with_output(LayeredSubscriber subscriber, std::FILE* out) {
  return std::move(subscriber).with(std::make_shared<ConsoleLayer>(out, colour_wanted(out)));
}

}  // namespace tarven_log::platform::native
