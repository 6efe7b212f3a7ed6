// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the end-to-end tests: a temporary folder, child processes that
// are always stopped and reaped, and a loop that drives the program's timers
// the way the toolkit does.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../unit/support/test_support.h"
#include "app/main_loop.h"
#include "platform/system/system.h"

namespace zelvio::e2e {

// Temporary folders are the unit tests' own.
using TempDir = zelvio::testing::TempDir;

// True when the program is installed (found on PATH).
inline bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// A child process with its standard output in a pipe. The destructor stops
// it (TERM, then KILL) and reaps it, so nothing is left behind.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, STDERR_FILENO);
      close(out[0]);
      close(out[1]);
      setpgid(0, 0);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    outFd_ = out[0];
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Still running (not exited and not a zombie)?
  bool Running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      return false;
    }
    return true;
  }

  // Everything the child has written so far.
  const std::string& Output() {
    char buf[4096];
    for (;;) {
      const ssize_t n = read(outFd_, buf, sizeof buf);
      if (n <= 0) break;
      output_.append(buf, static_cast<std::size_t>(n));
    }
    return output_;
  }

  // Waits until the output contains text; false on timeout.
  bool WaitForOutput(const std::string& text, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (Output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Output().find(text) != std::string::npos;
  }

  // Stops and reaps the child; true when it is gone for good.
  bool Stop() {
    if (pid_ <= 0) return true;
    if (!reaped_) {
      kill(-pid_, SIGTERM);
      kill(pid_, SIGTERM);
      for (int i = 0; i < 300 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!reaped_) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_) reaped_ = true;
      }
    }
    if (outFd_ >= 0) {
      Output();
      close(outFd_);
      outFd_ = -1;
    }
    // Reaped means the kernel has no entry for it any more.
    return reaped_ && !std::filesystem::exists("/proc/" + std::to_string(pid_));
  }

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  bool reaped_ = false;
  std::string output_;
};

// Runs the program's timers for `millis`: the 5 ms fine timer (PollPlayback)
// and the 50 ms tick (TickUpdate). Like the toolkit's timers, each fires
// its period after the previous one was handled.
inline void RunTimers(int millis, const std::function<bool()>& done = nullptr) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(millis);
  auto nextTick = clock::now() + std::chrono::milliseconds(50);
  while (clock::now() < end) {
    PollPlayback();
    if (clock::now() >= nextTick) {
      TickUpdate();
      nextTick = clock::now() + std::chrono::milliseconds(50);
    }
    if (done && done()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace zelvio::e2e
