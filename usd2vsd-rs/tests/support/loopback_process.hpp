#pragma once

// A server process on 127.0.0.1 that the test starts and stops: it prints "port N" (or
// http.server's "... port N ...") on its standard output once it listens; its standard
// error (http.server's request log) goes to a file.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace usd2vsd_rs::testing {

class LoopbackProcess {
 public:
  LoopbackProcess(const std::vector<std::string>& argv, const std::filesystem::path& log_file);
  ~LoopbackProcess();
  LoopbackProcess(const LoopbackProcess&) = delete;
  LoopbackProcess& operator=(const LoopbackProcess&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  /// What the process wrote to its standard error so far.
  std::string log() const;

 private:
  void stop();

  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  int port_ = 0;
  std::filesystem::path log_file_;
};

/// `python3 -m http.server` serving `folder`.
std::vector<std::string> http_server_command(const std::filesystem::path& folder);
/// The misbehaving server of loopback_server.py with its arguments.
std::vector<std::string> loopback_server_command(const std::vector<std::string>& arguments);

}  // namespace usd2vsd_rs::testing
