// SPDX-License-Identifier: GPL-3.0-or-later
// System services: the millisecond counter, random numbers, the local time,
// the user's folders, the browser and ending the process.
//
// Every read of the clock and every random draw goes through the installed
// Clock and Random, so tests can step time by hand and seed the generator.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace zelvio::sys {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary, fixed start.
  virtual std::int64_t Millis() = 0;
};

// The process's steady clock.
class SteadyClock : public Clock {
 public:
  std::int64_t Millis() override;
};

// A clock that moves only when a test says so.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::int64_t start = 1000) : now_(start) {}
  std::int64_t Millis() override { return now_; }
  void Set(std::int64_t ms) { now_ = ms; }
  void Advance(std::int64_t ms) { now_ += ms; }

 private:
  std::int64_t now_;
};

class Random {
 public:
  virtual ~Random() = default;
  virtual void Seed(std::uint64_t seed) = 0;
  // Uniform integer in lo..hi, both inclusive; lo when hi < lo.
  virtual int Between(int lo, int hi) = 0;
};

class MersenneRandom : public Random {
 public:
  explicit MersenneRandom(std::uint64_t seed = 1) : gen_(seed) {}
  void Seed(std::uint64_t seed) override { gen_.seed(seed); }
  int Between(int lo, int hi) override;

 private:
  std::mt19937_64 gen_;
};

// Installs the clock and generator used from now on (not owned; must outlive
// their use). Null restores the process defaults.
void InstallClock(Clock* clock);
void InstallRandom(Random* random);

std::int64_t Millis();
int Rand(int lo, int hi);
void SeedRandom(std::uint64_t seed);

struct LocalTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
};
using LocalTimeSource = LocalTime (*)();
LocalTime Now();
// Replaces the source of the local time (tests); null restores the system's.
void InstallLocalTime(LocalTimeSource source);

// Folders, each ending in '/': the user's application-data folder
// ($XDG_DATA_HOME, else ~/.local/share) and documents folder (the XDG
// documents folder, else ~/Documents).
std::string AppDataFolder();
std::string DocumentsFolder();

// The executable's file name without directory and extension ("zelvio").
std::string ExecutableBaseName();

// Milliseconds since the process was started (wall clock; diagnostics only).
double ProcessAgeMs();

// Opens a web address in the desktop's browser; false when it could not.
bool OpenUrl(const std::string& url);

// Trace lines: diagnostics on standard output, written only when asked for
// (the --trace option or ZELVIO_TRACE); off by default so that a start from
// the desktop's menu prints nothing.
void EnableTrace(bool on);
bool TraceEnabled();
// Writes one line (a newline is added) when tracing is on.
void Trace(const std::string& line);

// Ends the process at once with this exit code.
[[noreturn]] void EndProcess(int code);

}  // namespace zelvio::sys
