/*
 * Defines the viewer's command line and turns an argument list into `ViewArgs`, a help request or
 * an error text. CLI11 writes some options straight into `ViewArgs` and the optional ones into
 * plain fields of `CliApp`, from which `parse_view_args` takes them over after a successful parse.
 */
#include "tarvenapp/view/view_args.hpp"

#include <cmath>

#include <CLI/CLI.hpp>

#include "cli/parse_command_line.hpp"

namespace tarvenapp::view {

namespace {

constexpr const char* kProgram = "tarven-view";

/// A range check lets NaN through (every comparison with it is false).
const CLI::Validator finite_number(
    [](std::string& text) -> std::string {
      double value = 0.0;
      // For CLI11 an empty result means that the value passed, and any other text is the error
      // message. Text that is no number is turned down here along with `nan` and `inf`.
      if (CLI::detail::lexical_cast(text, value) && std::isfinite(value)) return {};
      return "Value " + text + " is not a finite number";
    },
    "FINITE");

// Holds the parser together with the variables it fills. The options keep references to these
// fields, so the object must stay alive and in place until the parse is done.
struct CliApp {
  CLI::App app{"Open a scene or model file in the viewer window.", kProgram};
  ViewArgs args;
  std::uint32_t frames = 0;
  double fixed_dt = 0.0;
  std::string screenshot;

  CliApp() {
    app.add_option("MODEL", args.model, "Scene or model file (xml, urdf, usd, usda, usdc, json, vsdb)")
        ->required();
    app.add_flag("--play", args.play, "Start with the simulation playing");
    CLI::Option* frames_option =
        app.add_option("--frames", frames,
                       "Run N frames from the one the scene spawns in, log each world's steps and dof_pos hash, exit")
            ->type_name("N")
            ->check(CLI::PositiveNumber);
    // From a nanosecond (the clock's tick) to an hour: the step stays a whole, non-zero
    // number of nanoseconds and cannot overflow the clock.
    app.add_option("--fixed-dt", fixed_dt, "Advance the clock by exactly S seconds every frame, however long it takes")
        ->type_name("S")
        ->check(finite_number)
        ->check(CLI::Range(1e-9, 3600.0));
    // `needs` makes the parse fail when `--screenshot` comes without `--frames`: the picture is of
    // the last counted frame, and an open-ended run has none.
    app.add_option("--screenshot", screenshot, "Save the last frame as PNG")->type_name("FILE")->needs(frames_option);
    app.footer("With --fixed-dt S (rounded to whole nanoseconds) each frame hands the simulation S seconds: it takes\n"
               "every whole time step of the time it holds and carries the rest to the next frame. When S is not a\n"
               "multiple of the time step, frames take different numbers of steps (S = 0.0166667 with 5 ms steps:\n"
               "3 or 4, and 400 in 120 frames), the same in every run.\n\n"
               "Example:\n  tarven-view examples/humanoid.xml --play --frames 120 --fixed-dt 0.0166667 "
               "--screenshot out.png");
  }
};

}  // namespace

std::expected<std::variant<ViewArgs, HelpRequested>, std::string> parse_view_args(const std::vector<std::string>& args) {
  CliApp cli;
  const auto parsed = tarvenapp::cli::parse_command_line(cli.app, kProgram, args);
  if (!parsed) return std::unexpected(parsed.error());
  // The result has two layers: the outer one holds the error, and the inner one is filled when the
  // run should end with a help text.
  if (*parsed) return HelpRequested{**parsed};
  // The number of occurrences decides, not the value: an absent option leaves `frames` at 0, which
  // must not pass for a request.
  if (cli.app.count("--frames") > 0) cli.args.frames = cli.frames;
  if (cli.app.count("--fixed-dt") > 0) cli.args.fixed_dt = cli.fixed_dt;
  if (cli.app.count("--screenshot") > 0) cli.args.screenshot = cli.screenshot;
  return cli.args;
}

}  // namespace tarvenapp::view
