#include "findings.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

// Present when a sanitizer runtime is linked: called before it ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace tarven_fuzz::driver {

namespace {

std::string artifact_prefix;
std::atomic<const std::uint8_t*> current_data{nullptr};
std::atomic<std::size_t> current_size{0};

/// FNV-1a: names the artifact after its contents.
std::uint64_t content_hash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

// Only async-signal-safe calls: this runs in signal handlers too.
void write_text(int fd, const char* text) {
  const ssize_t ignored = write(fd, text, std::strlen(text));
  (void)ignored;
}

void save_input(const char* kind) {
  const std::uint8_t* data = current_data.load();
  const std::size_t size = current_size.load();
  // Between runs (a leak report at exit) there is no input to blame.
  if (data == nullptr) return;
  char path[4096];
  std::snprintf(path, sizeof path, "%s%s-%016llx", artifact_prefix.c_str(), kind,
                static_cast<unsigned long long>(content_hash(data, size)));
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const ssize_t written = size == 0 ? 0 : write(fd, data, size);
  close(fd);
  (void)written;
  write_text(2, "fuzz: input saved as ");
  write_text(2, path);
  write_text(2, "\n");
}

void on_sanitizer_death() { save_input("crash"); }

void on_signal(int signal) {
  write_text(2, "fuzz: crash by signal ");
  write_text(2, strsignal(signal));
  write_text(2, "\n");
  save_input("crash");
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// A stack overflow faults with the thread's stack used up: the handler of the memory
// faults runs on a stack of its own.
void handle_memory_faults_on_own_stack() {
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = &on_signal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE}) sigaction(signal, &action, nullptr);
}

}  // namespace

void init_findings(const std::filesystem::path& artifact_dir) {
  artifact_prefix = artifact_dir.empty() ? std::string() : (artifact_dir / "").string();
  // A sanitizer reports memory faults itself, then calls back; an abort (a failed
  // assertion in a library) it leaves to the default action.
  for (int signal : {SIGABRT, SIGILL}) std::signal(signal, &on_signal);
  if (__sanitizer_set_death_callback != nullptr) {
    __sanitizer_set_death_callback(&on_sanitizer_death);
    return;
  }
  handle_memory_faults_on_own_stack();
}

void set_current_input(const std::uint8_t* data, std::size_t size) {
  current_size.store(0);
  current_data.store(data);
  current_size.store(size);
}

void report_finding(std::string_view kind, std::string_view reason) {
  std::fprintf(stderr, "fuzz: %.*s\n", static_cast<int>(reason.size()), reason.data());
  save_input(std::string(kind).c_str());
  std::fflush(stderr);
  _exit(1);
}

}  // namespace tarven_fuzz::driver
