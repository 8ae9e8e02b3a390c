#include "tarvensim_core/algorithm/impulse_method/solver/dump/pending_dump.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "tarvensim_core/algorithm/impulse_method/solver/dump/dump_config.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dump {

namespace {

/// The sequence number of the next island solve: every solve of the process, of
/// every world and thread, takes a distinct one.
std::atomic<std::uint64_t> g_dump_sequence{0};

/// Read from the environment by the first caller (the others wait for it).
const DumpConfig& dump_config() {
  static const DumpConfig config = DumpConfig::from_variables(
      std::getenv("TARVENSIM_SOLVER_DUMP_DIR"), std::getenv("TARVENSIM_SOLVER_DUMP_SCENE"),
      std::getenv("TARVENSIM_SOLVER_DUMP_LIMIT"), std::getenv("TARVENSIM_SOLVER_DUMP_SEQUENCES"),
      std::getenv("TARVENSIM_SOLVER_DUMP_SOLVERS"));
  return config;
}

std::vector<float> copy(std::span<const float> values) { return {values.begin(), values.end()}; }

IterationResultDump iteration_dump(const IterationResult& result) {
  return {result.discoverage, result.residual, result.num_iter};
}

void report(const std::string& message) { std::fputs(message.c_str(), stderr); }

/// Writes `text` to `path` through a temporary file in the same directory that is
/// renamed into place; the temporary file is removed on failure. Returns the
/// error text of a failure.
std::optional<std::string> write_replacing(const std::filesystem::path& path, const std::string& text,
                                           std::uint64_t sequence) {
  const std::filesystem::path temporary =
      path.parent_path() / fmt::format(".{}.{}.{}.tmp", path.filename().string(), ::getpid(), sequence);
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string error = n < 0 ? std::strerror(errno) : "write returned zero bytes";
      ::close(fd);
      ::unlink(temporary.c_str());
      return error;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    const std::string error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return error;
  }
  // rename replaces whatever is at `path`, a symbolic link included, without following it.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string error = std::strerror(errno);
    ::unlink(temporary.c_str());
    return error;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PendingDump> prepare_solver_dump(std::string_view backend, const common::SolverOptions& options,
                                               std::span<const float> v_free, std::span<const float> v,
                                               const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inv_h,
                                               const constraint::EqualityConstraintsView& eq,
                                               const constraint::UnilateralConstraintsView& uni,
                                               std::span<const float> lambda, std::span<const float> eq_lambda,
                                               float dt) {
  const std::uint64_t sequence = g_dump_sequence.fetch_add(1, std::memory_order_relaxed);
  const DumpConfig& config = dump_config();
  if (!config.selects(sequence, options.solver_type)) return std::nullopt;

  PendingDump pending;
  pending.path = dump_file_path(*config.dir, sequence, backend);
  SolverDump& doc = pending.document;
  doc.sequence = sequence;
  doc.scene = config.scene;
  doc.backend = std::string(backend);
  doc.solver_type = std::string(common::display(options.solver_type));
  doc.options = {dt, options.max_iterations, options.tolerance, options.relaxation};
  SolverDumpInput& in = doc.input;
  in.v = copy(v_free);
  in.inv_h = block_diagonal_dump(inv_h);
  in.J_uni = csr_dump(uni.J_uni);
  in.J_eq = csr_dump(eq.J_eq);
  in.lambda = copy(lambda);
  if (!eq_lambda.empty()) in.eq_lambda = copy(eq_lambda);
  in.uni_bounciness = copy(uni.uni_bounciness);
  for (std::uint64_t i = 0; i < uni.num_rows(); ++i)
    in.uni_velocity_bias.push_back(uni.J_uni.row(i).dot(v) * uni.uni_bounciness[i]);
  in.uni_position_error = copy(uni.uni_position_error);
  in.uni_inv_eff_mass_scale = copy(uni.uni_inv_eff_mass_scale);
  in.uni_inv_eff_mass_add = copy(uni.uni_inv_eff_mass_add);
  in.uni_inv_eff_mass_floor = copy(uni.uni_inv_eff_mass_floor);
  in.uni_lambda_lower_bound = copy(uni.uni_lambda_lower_bound);
  in.uni_lambda_upper_bound = copy(uni.uni_lambda_upper_bound);
  for (const constraint::TangentFriction& friction : uni.uni_tangent_friction) {
    in.uni_tangent_friction.push_back(friction.present != 0
                                          ? std::optional<FrictionDump>(FrictionDump{friction.mu, friction.normal_row})
                                          : std::nullopt);
  }
  in.eq_position_error = copy(eq.eq_position_error);
  in.eq_inv_eff_mass_scale = copy(eq.eq_inv_eff_mass_scale);
  in.eq_inv_eff_mass_add = copy(eq.eq_inv_eff_mass_add);
  doc.row_labels = row_labels(eq.num_rows(), in.uni_tangent_friction);
  return pending;
}

void finish_solver_dump(std::optional<PendingDump> pending, std::span<const float> velocity,
                        std::span<const float> lambda, std::span<const float> eq_lambda,
                        const IslandSolveResult& result) {
  if (!pending) return;
  SolverDumpOutput& out = pending->document.output;
  out.velocity = copy(velocity);
  out.lambda = copy(lambda);
  if (!eq_lambda.empty()) out.eq_lambda = copy(eq_lambda);
  out.equality_iter_result = iteration_dump(result.equality_iter_result);
  out.unilateral_iter_result = iteration_dump(result.unilateral_iter_result);

  const std::filesystem::path directory = pending->path.parent_path();
  std::error_code error;
  if (!directory.empty()) std::filesystem::create_directories(directory, error);
  if (error) {
    report(fmt::format("failed to create solver dump directory {}: {}\n", directory.string(), error.message()));
    return;
  }
  const std::string text = to_json(pending->document);
  if (const auto failure = write_replacing(pending->path, text, pending->document.sequence))
    report(fmt::format("failed to write solver dump {}: {}\n", pending->path.string(), *failure));
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dump
