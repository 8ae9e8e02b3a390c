/*
 * Checks the console line and its colouring by sending one fixed WARN event to a real file, pipe
 * or pseudo-terminal. console_output opens the chosen output, lets write_event log to it under a
 * given NO_COLOR and returns what arrived. The tests then compare that text with a digit pattern
 * or look for escape codes. NO_COLOR is changed for the whole process and not restored, so each
 * run sets or unsets it itself.
 */
#include "tarven_log/platform/native/with_output.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace tarven_log::platform::native {
namespace {

/// Where the console writes: a regular file, a pipe or a pseudo-terminal.
enum class Output { File, Pipe, Terminal };

// Labels the output in failure messages.
const char* name(Output output) {
  switch (output) {
    case Output::File: return "file";
    case Output::Pipe: return "pipe";
    case Output::Terminal: return "terminal";
  }
  return "?";
}

/// Writes one WARN event to `out` through a console made under the given NO_COLOR.
void write_event(std::FILE* out, const char* no_color) {
  if (no_color == nullptr) {
    unsetenv("NO_COLOR");
  } else {
    setenv("NO_COLOR", no_color, 1);
  }
  // NO_COLOR has to be in place before this call, since the colour choice is made here and not per
  // event.
  LayeredSubscriber console = with_output(LayeredSubscriber(), out);
  const Metadata metadata{.name = "event", .target = "tarvensim::loader", .level = Level::Warn};
  console.event(Event(metadata, fields("skipped 2 meshes", "path", "a.xml", "n", 2)));
  std::fflush(out);
}

/// Reads `fd` until end of file or a line's end; the poll's minute only turns a hang into
/// a failure.
std::string read_line(int fd) {
  std::string text;
  char buffer[256];
  pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
  // Stopping at the newline matters for the terminal, which gives no end of file while its other
  // side is open.
  while (text.find('\n') == std::string::npos && poll(&ready, 1, 60'000) == 1) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

/// What the console writes for one WARN event to `output` under the given NO_COLOR.
std::string console_output(Output output, const char* no_color) {
  switch (output) {
    case Output::File: {
      std::FILE* out = std::tmpfile();
      write_event(out, no_color);
      // The stream stands behind the written line, and a switch from writing to reading needs a
      // reposition anyway.
      std::rewind(out);
      std::string text;
      for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) text.push_back(static_cast<char>(c));
      std::fclose(out);
      return text;
    }
    case Output::Pipe: {
      int ends[2];
      if (pipe(ends) != 0) ADD_FAILURE() << "pipe failed";
      std::FILE* out = fdopen(ends[1], "w");
      write_event(out, no_color);
      // Closing the write end before reading gives read_line an end of file even if no line was
      // written. The short line fits in the pipe's buffer, so writing it does not wait for a
      // reader.
      std::fclose(out);
      std::string text = read_line(ends[0]);
      close(ends[0]);
      return text;
    }
    case Output::Terminal: {
      const int controller = posix_openpt(O_RDWR | O_NOCTTY);
      // The other side can be opened only after the grant and the unlock.
      if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
      }
      std::FILE* out = std::fopen(ptsname(controller), "w");
      write_event(out, no_color);
      // Read while the terminal side is still open: on Linux, a read from the controller after the
      // last close can end in an error instead of an end of file.
      std::string text = read_line(controller);
      std::fclose(out);
      close(controller);
      return text;
    }
  }
  return {};
}

/// Whether `text` has the shape of `pattern`, where '9' stands for any digit.
bool has_shape(std::string_view text, std::string_view pattern) {
  // Equal lengths also keep pattern[i] in range below.
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool ok = pattern[i] == '9' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

TEST(Console, WritesTimeLevelTargetMessageAndFields) {
  const std::string line = console_output(Output::File, nullptr);
  // The two spaces before WARN are the separator and the padding of a four-letter level to width
  // 5.
  EXPECT_TRUE(has_shape(line,
                        "9999-99-99T99:99:99.999999Z  WARN tarvensim::loader: skipped 2 meshes path=\"a.xml\" n=2\n"))
      << line;
}

struct ColourCase {
  Output output;
  const char* no_color;  // null: unset
  bool colour;
};

TEST(Console, ColoursTheLevelOnlyOnATerminalAndUnlessNoColorIsSetToAValue) {
  // Any non-empty valid text turns colour off, even "false"; an empty value or the invalid byte
  // 0xff counts as no request. A file or a pipe stays plain even without NO_COLOR.
  const ColourCase cases[] = {
      {Output::Terminal, nullptr, true},
      {Output::Terminal, "", true},
      {Output::Terminal, "\xff", true},  // not UTF-8
      {Output::Terminal, "1", false},
      {Output::Terminal, "false", false},
      {Output::File, nullptr, false},
      {Output::File, "", false},
      {Output::Pipe, nullptr, false},
      {Output::Pipe, "", false},
  };
  for (const auto& c : cases) {
    const std::string line = console_output(c.output, c.no_color);
    const std::string about = std::string(name(c.output)) + ", NO_COLOR " + (c.no_color ? c.no_color : "(unset)");
    EXPECT_NE(line.find(" tarvensim::loader: skipped 2 meshes path="), std::string::npos) << about << ": " << line;
    // Code 33 is the yellow set for warn; the coloured range takes in the padding space and ends
    // before the target.
    const bool coloured = line.find("\x1b[33m WARN\x1b[m tarvensim::loader") != std::string::npos;
    EXPECT_EQ(coloured, c.colour) << about << ": " << line;
    // Searching for any escape byte also catches a stray code outside the level when the line
    // should be plain.
    EXPECT_EQ(line.find('\x1b') != std::string::npos, c.colour) << about << ": " << line;
  }
}

}  // namespace
}  // namespace tarven_log::platform::native
