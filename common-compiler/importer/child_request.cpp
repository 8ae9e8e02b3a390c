#include "child_request.hpp"

#include "child_protocol.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace common_compiler::mesh {

namespace {

namespace protocol = child_protocol;

std::optional<unsigned long long> count_argument(const char* text) {
  unsigned long long value = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || stop == text) return std::nullopt;
  return value;
}

// The process's writable private memory (VmData), which RLIMIT_DATA bounds.
std::size_t data_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmData:")) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
  return 0;
}

// Sets `resource` to at most `soft` and `hard`, within the hard limit this process
// inherited: an unprivileged process may lower a hard limit but never raise it, so a
// wanted figure above the one found is capped at it (the work then runs within the
// inherited limit, never without one of its own).
bool lower_limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit found{};
  if (::getrlimit(resource, &found) != 0) return false;
  const rlimit lowered{std::min(soft, found.rlim_max), std::min(hard, found.rlim_max)};
  return ::setrlimit(resource, &lowered) == 0;
}

// Past the soft processor limit the kernel sends SIGXCPU, past the hard one SIGKILL. Only
// the soft memory limit is lowered: the hard one stays as found, which a process could
// not raise to infinity under an inherited finite one.
bool set_limits(rlim_t cpu_seconds, rlim_t memory_bytes) {
  return lower_limit(RLIMIT_CORE, 0, 0) && lower_limit(RLIMIT_CPU, cpu_seconds, cpu_seconds + 1) &&
         lower_limit(RLIMIT_DATA, data_bytes() + memory_bytes, RLIM_INFINITY);
}

std::string read_request() {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t count = ::read(protocol::kChannel, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

void send_reply(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(protocol::kChannel, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void serve_child_request(int argc, char** argv, const std::function<std::string(std::string_view)>& work) {
  const auto cpu_seconds = argc == 3 ? count_argument(argv[1]) : std::nullopt;
  const auto memory_bytes = argc == 3 ? count_argument(argv[2]) : std::nullopt;
  if (!cpu_seconds || !memory_bytes) {
    std::fprintf(stderr, "usage: %s PROCESSOR_SECONDS MEMORY_BYTES (started by its parent, request on descriptor %d)\n",
                 argc > 0 ? argv[0] : "helper", protocol::kChannel);
    std::_Exit(protocol::kBadArguments);
  }
  // A parent that ends without waiting for the work takes it with it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::string reply;
  try {
    if (!set_limits(*cpu_seconds, *memory_bytes))
      reply = protocol::kFailure + fmt::format("cannot limit its resources: {}", std::strerror(errno));
    else
      reply = protocol::kResult + work(read_request());
  } catch (const std::bad_alloc&) {
    std::_Exit(protocol::kOutOfMemory);
  } catch (const std::exception& error) {
    reply = protocol::kFailure + std::string(error.what());
  }
  send_reply(reply);
  std::_Exit(0);
}

}  // namespace common_compiler::mesh
