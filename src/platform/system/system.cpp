// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/system.h"

#include "platform/system/context.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zelvio::sys {
namespace {

LocalTime SystemLocalTime() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The seams tests replace, and the trace switch.
struct SystemState {
  SteadyClock steadyClock;
  MersenneRandom defaultRandom;
  Clock* clock = nullptr;  // an installed clock, else steadyClock
  Random* random = nullptr;
  LocalTimeSource localTime = nullptr;
  bool trace = false;
};

SystemState& System() { return Context().Get<SystemState>(); }

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return WithSlash(home && *home ? home : "/tmp");
}

// Reads XDG_DOCUMENTS_DIR from the user-dirs file, expanding $HOME.
std::string XdgDocumentsDir() {
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  const std::string file = (cfg && *cfg ? WithSlash(cfg) : Home() + ".config/") + "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
    if (!value.empty() && value.front() == '/') return WithSlash(value);
  }
  return {};
}

}  // namespace

std::int64_t SteadyClock::Millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int MersenneRandom::Between(int lo, int hi) {
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int> dist(lo, hi);
  return dist(gen_);
}

void InstallClock(Clock* clock) { System().clock = clock; }
void InstallRandom(Random* random) { System().random = random; }
std::int64_t Millis() {
  SystemState& s = System();
  return s.clock ? s.clock->Millis() : s.steadyClock.Millis();
}
int Rand(int lo, int hi) {
  SystemState& s = System();
  return (s.random ? *s.random : s.defaultRandom).Between(lo, hi);
}
void SeedRandom(std::uint64_t seed) {
  SystemState& s = System();
  (s.random ? *s.random : s.defaultRandom).Seed(seed);
}

LocalTime Now() {
  const LocalTimeSource source = System().localTime;
  return source ? source() : SystemLocalTime();
}
void InstallLocalTime(LocalTimeSource source) { System().localTime = source; }

std::string AppDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore relative paths.
  if (xdg && xdg[0] == '/') return WithSlash(xdg);
  return Home() + ".local/share/";
}

std::string DocumentsFolder() {
  std::string docs = XdgDocumentsDir();
  return docs.empty() ? Home() + "Documents/" : docs;
}

std::string ExecutableBaseName() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("zelvio");
  const auto slash = path.rfind('/');
  if (slash != std::string::npos) path = path.substr(slash + 1);
  const auto dot = path.rfind('.');
  if (dot != std::string::npos && dot > 0) path = path.substr(0, dot);
  return path;
}

double ProcessAgeMs() {
  // Field 22 of /proc/self/stat is the start time in clock ticks after boot.
  std::ifstream stat("/proc/self/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = content.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(content.substr(close + 2));
  std::string field;
  unsigned long long start = 0;
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) start = std::stoull(field);
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double nowMs = boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6;
  return nowMs - static_cast<double>(start) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool OpenUrl(const std::string& url) {
  // Only web addresses are handed to the desktop, never anything that could
  // be read as an option or a local command.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  // The opener's start is reported through a pipe that closes when it
  // executes: a desktop without one is a failure, not a success.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    close(report[0]);
    // Detach from the program so the browser outlives nothing of ours.
    if (fork() == 0) {
      execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
      const int error = errno;
      [[maybe_unused]] const ssize_t sent = write(report[1], &error, sizeof error);
      _exit(127);
    }
    _exit(0);
  }
  close(report[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void EnableTrace(bool on) { System().trace = on; }
bool TraceEnabled() { return System().trace; }

void Trace(const std::string& line) {
  if (!TraceEnabled()) return;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Tests and benchmarks read the lines while the program runs.
  std::fflush(stdout);
}

void EndProcess(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace zelvio::sys
