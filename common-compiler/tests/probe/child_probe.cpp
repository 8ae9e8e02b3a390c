// A helper program for the tests of run_in_child: its request is a command and its
// argument, "{command} {argument}".
//   echo {bytes}     replies the bytes
//   abort            crashes (SIGABRT)
//   throw {message}  fails with the message
//   exit {n}         ends with status n, no reply
//   spin             runs for ever
//   sleep            waits for ever
//   grow {MiB}       allocates blocks of that size for ever
//   limits           replies its memory limits: "{soft} {hard}"
//   descriptors      replies the numbers of its open descriptors
//   signals          replies the signals it has blocked and those it ignores

#include "child_request.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>

namespace {

std::string signal_report() {
  sigset_t blocked;
  sigemptyset(&blocked);
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  std::string blocked_list, ignored_list;
  for (int signal = 1; signal < SIGRTMIN; ++signal) {
    if (sigismember(&blocked, signal) == 1) blocked_list += fmt::format(" {}", signal);
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) ignored_list += fmt::format(" {}", signal);
  }
  return fmt::format("blocked:{}; ignored:{}", blocked_list, ignored_list);
}

std::string serve(std::string_view request) {
  const std::size_t space = request.find(' ');
  const std::string_view command = request.substr(0, space);
  const std::string_view argument = space == std::string_view::npos ? std::string_view() : request.substr(space + 1);
  if (command == "echo") return std::string(argument);
  if (command == "abort") std::abort();
  if (command == "throw") throw std::runtime_error(std::string(argument));
  if (command == "exit") std::_Exit(std::stoi(std::string(argument)));
  if (command == "spin") {
    for (volatile bool forever = true; forever;) {
    }
  }
  if (command == "sleep") std::this_thread::sleep_for(std::chrono::hours(1));
  if (command == "grow") {
    std::vector<std::vector<char>> blocks;
    for (;;) blocks.emplace_back(std::stoul(std::string(argument)) << 20, 'x');
  }
  if (command == "limits") {
    rlimit found{};
    getrlimit(RLIMIT_DATA, &found);
    return fmt::format("{} {}", found.rlim_cur, found.rlim_max);
  }
  if (command == "descriptors") {
    std::vector<int> open;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) throw std::runtime_error("cannot list /proc/self/fd");
    while (const dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(folder)) open.push_back(std::atoi(entry->d_name));
    closedir(folder);
    std::sort(open.begin(), open.end());
    return fmt::format("{}", fmt::join(open, " "));
  }
  if (command == "signals") return signal_report();
  throw std::runtime_error(fmt::format("unknown command `{}`", command));
}

}  // namespace

int main(int argc, char** argv) { common_compiler::mesh::serve_child_request(argc, argv, serve); }
