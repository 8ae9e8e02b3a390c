#include "tarvenapp/gs_ibl_baker/cli_args.hpp"

#include <map>

#include <CLI/CLI.hpp>

#include "cli/parse_command_line.hpp"

namespace tarvenapp::gs_ibl_baker::imp {

namespace {

constexpr const char* program_name = "gs_ibl_baker";
constexpr const char* about_text = "Capture a Gaussian Splat environment map and bake IBL KTX2 textures.";

struct CliApp {
  CLI::App app{about_text, program_name};
  CliArgs args;
  std::vector<float> center;

  CliApp() {
    app.add_option("--ply", args.ply, "Gaussian-splat cloud (binary PLY)")->type_name("cloud.ply")->required();
    app.add_option("--out", args.out, "Output directory")->type_name("output-dir")->required();
    app.add_option("--center", center, "Manual capture centre")->type_name("x y z")->expected(3);
    const std::map<std::string, AutoCenter> modes{{"bounds", AutoCenter::Bounds}, {"mean", AutoCenter::Mean}};
    app.add_option("--auto-center", args.auto_center, "How the centre is chosen without --center")
        ->type_name("AUTO_CENTER")
        ->transform(CLI::CheckedTransformer(modes).description("{bounds,mean}"))
        ->default_str("mean");
    app.add_option("--resolution", args.resolution, "Cube face edge in pixels")
        ->type_name("RESOLUTION")
        ->default_str("512");
    app.add_option("--near", args.near, "Near clipping distance of the capture camera")
        ->type_name("NEAR")
        ->default_str("0.01");
    app.add_option("--far", args.far, "Far clipping distance of the capture camera")
        ->type_name("FAR")
        ->default_str("1000");
    app.add_flag("--debug", args.debug, "Keep capture faces and environment.png after KTX2 baking.");
    app.footer("Example:\n  gs_ibl_baker --ply scene.ply --out ibl-out");
  }
};

}  // namespace

std::expected<std::variant<CliArgs, HelpRequested>, std::string> parse_cli_args(const std::vector<std::string>& args) {
  CliApp cli;
  const auto parsed = tarvenapp::cli::parse_command_line(cli.app, program_name, args);
  if (!parsed) return std::unexpected(parsed.error());
  if (*parsed) return HelpRequested{**parsed};
  if (cli.center.size() == 3) cli.args.center = std::array<float, 3>{cli.center[0], cli.center[1], cli.center[2]};
  return cli.args;
}

}  // namespace tarvenapp::gs_ibl_baker::imp
