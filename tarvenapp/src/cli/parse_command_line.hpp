#pragma once

// Running a CLI11 parser over a program's arguments, the way the programs of this folder
// report the outcome: parsed, a help request with its rendered text, or the parser's error
// text followed by the usage.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tarvenapp::cli {

/// Parses `program` followed by `args` into `app`'s bound variables: nothing on success,
/// the help text when asked for it, or the rendered error.
inline std::expected<std::optional<std::string>, std::string> parse_command_line(CLI::App& app, const char* program,
                                                                                 const std::vector<std::string>& args) {
  std::vector<const char*> argv{program};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    return app.help();
  } catch (const CLI::ParseError& error) {
    return std::unexpected(CLI::FailureMessage::help(&app, error));
  }
  return std::nullopt;
}

}  // namespace tarvenapp::cli
