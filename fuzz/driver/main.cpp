// The mutation driver linked with every fuzz target: runs each seed input, then
// deterministic mutations of the seeds and of the inputs that reached a new kind of
// outcome, over the target's LLVMFuzzerTestOneInput.
//
//   fuzz_<target> [--runs N] [--seconds S] [--seed N] [--dict FILE] [--max-len BYTES]
//                 [--timeout-ms MS] [--rss-limit-mb MB] [--malloc-limit-mb MB]
//                 [--artifacts DIR] SEED_FILE_OR_DIR...
//
// A finding (crash, sanitizer report, escaping exception, hang, memory over a limit)
// saves the input to the artifact directory and ends the run with a non-zero status.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>
#include <spdlog/spdlog.h>

#include "allocation_limit.hpp"
#include "corpus.hpp"
#include "dictionary.hpp"
#include "findings.hpp"
#include "mutator.hpp"
#include "outcome_kinds.hpp"
#include "tarven_fuzz/entry.hpp"
#include "watchdog.hpp"

namespace {

using namespace tarven_fuzz::driver;
using Clock = std::chrono::steady_clock;

struct Options {
  std::optional<std::uint64_t> runs;
  std::optional<double> seconds;
  std::uint64_t seed = 1;
  std::optional<std::filesystem::path> dictionary;
  std::size_t max_length = 64 * 1024;
  WatchdogLimits limits;
  std::size_t malloc_limit_bytes = std::size_t{256} << 20;
  std::filesystem::path artifacts;
  std::vector<std::filesystem::path> seeds;
};

// The driver's mutator and corpus, which a target's custom mutator reaches through
// LLVMFuzzerMutate.
Mutator* active_mutator = nullptr;
const std::vector<Bytes>* active_corpus = nullptr;

// A mutant of `base`: by the target's own mutator when it has one, else by the driver's.
Bytes mutate_input(Mutator& mutator, const Bytes& base, const std::vector<Bytes>& corpus, std::size_t max_length) {
  if (LLVMFuzzerCustomMutator == nullptr) return mutator.mutate(base, corpus);
  Bytes input = base;
  const std::size_t size = input.size();
  input.resize(std::max(size, max_length));
  const auto seed = static_cast<unsigned int>(mutator.below(std::size_t{1} << 32));
  input.resize(std::min(LLVMFuzzerCustomMutator(input.data(), std::min(size, max_length), max_length, seed), max_length));
  return input;
}

[[noreturn]] void usage(const char* program, const std::string& problem, int status = 2) {
  std::fprintf(status == 0 ? stdout : stderr,
               "%s\nusage: %s [--runs N] [--seconds S] [--seed N] [--dict FILE] [--max-len BYTES] "
               "[--timeout-ms MS] [--rss-limit-mb MB] [--malloc-limit-mb MB] [--artifacts DIR] SEED...\n",
               problem.c_str(), program);
  std::exit(status);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") usage(argv[0], "Runs seeds and their mutations over the fuzz target.", 0);
    if (!arg.starts_with("--")) {
      options.seeds.emplace_back(arg);
      continue;
    }
    if (i + 1 == argc) usage(argv[0], "missing value of " + arg);
    const std::string value = argv[++i];
    try {
      if (arg == "--runs") options.runs = std::stoull(value);
      else if (arg == "--seconds") options.seconds = std::stod(value);
      else if (arg == "--seed") options.seed = std::stoull(value);
      else if (arg == "--dict") options.dictionary = value;
      else if (arg == "--max-len") options.max_length = std::stoull(value);
      else if (arg == "--timeout-ms") options.limits.timeout = std::chrono::milliseconds(std::stoll(value));
      else if (arg == "--rss-limit-mb") options.limits.rss_limit_bytes = std::stoull(value) << 20;
      else if (arg == "--malloc-limit-mb") options.malloc_limit_bytes = std::stoull(value) << 20;
      else if (arg == "--artifacts") options.artifacts = value;
      else usage(argv[0], "unknown option " + arg);
    } catch (const std::exception&) {
      usage(argv[0], "bad value of " + arg + ": " + value);
    }
  }
  if (options.seeds.empty()) usage(argv[0], "no seed file or directory");
  return options;
}

std::string exception_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "unknown";
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string name = status == 0 ? demangled : type->name();
  std::free(demangled);
  return name;
}

class Runner {
public:
  explicit Runner(const Options& options) : options_(options) {}

  /// Runs one input; true when its outcome was of a new kind.
  bool run(const Bytes& input) {
    set_current_input(input.data(), input.size());
    watch_run(input.size());
    // Allocations may grow with the input: at most a fixed limit plus 1024 bytes per input byte.
    limit_allocations(options_.malloc_limit_bytes, 1024, input.size());
    try {
      LLVMFuzzerTestOneInput(input.data(), input.size());
    } catch (const std::exception& error) {
      unlimit_allocations();
      report_finding("exception", "uncaught exception " + exception_type_name() + ": " + error.what());
    } catch (...) {
      unlimit_allocations();
      report_finding("exception", "uncaught exception " + exception_type_name());
    }
    unlimit_allocations();
    end_watch();
    set_current_input(nullptr, 0);
    ++executions_;
    return take_new_outcome();
  }

  std::uint64_t executions() const { return executions_; }

private:
  const Options& options_;
  std::uint64_t executions_ = 0;
};

void print_status(const char* stage, const Runner& runner, std::size_t corpus, Clock::time_point start) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("fuzz: %s: %llu executions in %.1f s (%.0f/s), %zu outcome kinds, corpus %zu\n", stage,
              static_cast<unsigned long long>(runner.executions()), seconds,
              seconds > 0 ? static_cast<double>(runner.executions()) / seconds : 0.0, seen_outcomes().size(), corpus);
  std::fflush(stdout);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size) {
  const Bytes mutant = active_mutator->mutate(Bytes(data, data + size), *active_corpus);
  const std::size_t length = std::min(mutant.size(), max_size);
  std::copy_n(mutant.begin(), length, data);
  return length;
}

int main(int argc, char** argv) {
  const Options options = parse_options(argc, argv);
  auto seeds = load_seeds(options.seeds);
  if (!seeds) usage(argv[0], seeds.error());
  std::vector<std::string> dictionary;
  if (options.dictionary) {
    auto tokens = read_dictionary(*options.dictionary);
    if (!tokens) usage(argv[0], tokens.error());
    dictionary = std::move(*tokens);
  }
  // The readers' log lines would flood the output and cost more than the reading.
  spdlog::set_level(spdlog::level::off);
  init_findings(options.artifacts);
  start_watchdog(options.limits);

  const Clock::time_point start = Clock::now();
  Runner runner(options);
  std::vector<Bytes> corpus;
  for (auto& seed : *seeds) {
    runner.run(seed.bytes);
    corpus.push_back(std::move(seed.bytes));
  }
  if (corpus.empty()) corpus.emplace_back();
  print_status("seeds", runner, corpus.size(), start);

  // Inputs that reached a new kind of outcome join the corpus, up to this many and
  // this many bytes in all.
  constexpr std::size_t kMaxCorpus = 20000;
  constexpr std::size_t kMaxCorpusBytes = std::size_t{64} << 20;
  std::size_t corpus_bytes = 0;
  for (const Bytes& seed : corpus) corpus_bytes += seed.size();
  Mutator mutator(options.seed, std::move(dictionary), options.max_length);
  active_mutator = &mutator;
  active_corpus = &corpus;
  const std::uint64_t runs = options.runs.value_or(options.seconds ? UINT64_MAX : 0);
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(options.seconds.value_or(1e9)));
  auto next_status = Clock::now() + std::chrono::seconds(10);
  for (std::uint64_t i = 0; i < runs; ++i) {
    Bytes input = mutate_input(mutator, corpus[mutator.below(corpus.size())], corpus, options.max_length);
    if (runner.run(input) && corpus.size() < kMaxCorpus && corpus_bytes + input.size() <= kMaxCorpusBytes) {
      corpus_bytes += input.size();
      input.shrink_to_fit();
      corpus.push_back(std::move(input));
    }
    if ((i & 63) == 0) {
      const auto now = Clock::now();
      if (now > deadline) break;
      if (now > next_status) {
        print_status("mutations", runner, corpus.size(), start);
        next_status = now + std::chrono::seconds(10);
      }
    }
  }
  print_status("done", runner, corpus.size(), start);
  return 0;
}
