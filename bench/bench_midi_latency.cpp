// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of answers from a MIDI keyboard that also sends clock: the
// program runs headless on its own loop, its tick and fine timer dispatched
// at the intervals it asks for (gui::TickInterval, FineTimerMs) on the wall
// clock, while a second thread plays twenty keys at a MIDI input port that
// behaves as RtMidi's does (system real-time filtered as asked, a queue of
// the size asked for, messages beyond it lost), with clock at 48 and at 200
// messages a second. Printed per rate: the notes entered of those played,
// the messages the port lost, and the delay from a note's arrival at the
// port to its entry (median, 95th percentile, maximum, in ms).
//
//   build/bench/bench_midi_latency
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "app/mdi.h"
#include "app/startup.h"
#include "config/ini.h"
#include "entry/entry_state.h"
#include "percentile.h"
#include "platform/gui/gui.h"
#include "platform/midi/midi_ports.h"
#include "platform/streams/archive.h"
#include "platform/system/system.h"
#include "sound/midi.h"

namespace {

using namespace zelvio;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One input port named "Keys", fed from another thread.
class ThreadedPort : public midi::Input {
 public:
  unsigned PortCount() override { return 1; }
  std::string PortName(unsigned i) override { return i == 0 ? "Keys" : ""; }
  bool Open(unsigned, const std::string&) override {
    open_ = true;
    return true;
  }
  void Close() override { open_ = false; }
  std::string Api() const override { return "bench"; }
  void IgnoreTypes(bool sysex, bool timing, bool sensing) override {
    const std::lock_guard lock(mutex_);
    sysex_ = sysex;
    timing_ = timing;
    sensing_ = sensing;
  }
  bool Next(midi::Bytes& message) override {
    const std::lock_guard lock(mutex_);
    message.clear();
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
  }
  // As the library takes a message arriving from the keyboard.
  void Arrive(const midi::Bytes& message) {
    const std::lock_guard lock(mutex_);
    if (!open_) return;
    const unsigned char s = message[0];
    if ((s == 0xF0 && sysex_) || ((s == 0xF8 || s == 0xF1) && timing_) || (s == 0xFE && sensing_)) return;
    if (queue_.size() >= limit_) {
      ++lost_;
      return;
    }
    queue_.push_back(message);
  }
  void SetLimit(unsigned limit) { limit_ = limit; }
  int Lost() {
    const std::lock_guard lock(mutex_);
    return lost_;
  }

 private:
  std::mutex mutex_;
  std::deque<midi::Bytes> queue_;
  std::atomic<bool> open_{false};
  bool sysex_ = true, timing_ = true, sensing_ = true;
  unsigned limit_ = 100;
  int lost_ = 0;
};

class BenchSystem : public midi::System {
 public:
  ThreadedPort* port = nullptr;
  std::unique_ptr<midi::Output> CreateOutput(const std::string&) override { return nullptr; }
  std::unique_ptr<midi::Input> CreateInput(const std::string&, unsigned queueLimit) override {
    auto p = std::make_unique<ThreadedPort>();
    p->SetLimit(queueLimit);
    port = p.get();
    return p;
  }
};

constexpr int kPresses = 20;
constexpr int kPressEveryMs = 450, kHoldMs = 200;

struct Played {
  int note;
  Clock::time_point arrived;
};

void Measure(BenchSystem& system, int clocksPerSecond) {
  std::mutex playedMutex;
  std::vector<Played> played;
  std::atomic<bool> done{false};
  ThreadedPort& port = *system.port;
  const Clock::time_point start = Clock::now() + std::chrono::milliseconds(100);
  std::thread keyboard([&] {
    const auto clockStep = std::chrono::nanoseconds(1000000000 / clocksPerSecond);
    Clock::time_point nextClock = start;
    for (int press = 0; press < kPresses; ++press) {
      // Spread over the phases of the program's timers (0-50 ms on).
      const auto jitter = std::chrono::microseconds(press * 7919 % 50000);
      const Clock::time_point down = start + std::chrono::milliseconds(press * kPressEveryMs + 100) + jitter;
      const Clock::time_point up = down + std::chrono::milliseconds(kHoldMs);
      const auto note = static_cast<unsigned char>(48 + 5 + press % 20);
      for (const auto& [when, velocity] : {std::pair{down, 90}, std::pair{up, 0}}) {
        for (; nextClock < when; nextClock += clockStep) {
          std::this_thread::sleep_until(nextClock);
          port.Arrive({0xF8});
        }
        std::this_thread::sleep_until(when);
        if (velocity > 0) {
          // Its arrival is written down first: the program may enter it at once.
          const std::lock_guard lock(playedMutex);
          played.push_back({note - 48, Clock::now()});
        }
        port.Arrive({0x90, note, static_cast<unsigned char>(velocity)});
      }
    }
    done = true;
  });

  // The program's loop: its tick and its fine timer at the intervals it sets.
  std::vector<double> delays;
  size_t matched = 0;
  int others = 0, seen = 0;
  Clock::time_point nextTick = Clock::now(), nextFine = nextTick;
  const Clock::time_point end = start + std::chrono::milliseconds(kPresses * kPressEveryMs + 500);
  while (Clock::now() < end) {
    const int fineMs = FineTimerMs();
    const bool fineDue = fineMs > 0 && nextFine <= nextTick;
    const Clock::time_point at = fineDue ? nextFine : nextTick;
    std::this_thread::sleep_until(at);
    if (fineDue) {
      nextFine += std::chrono::milliseconds(fineMs);
      gui::Dispatch(gui::Event{gui::EventKind::FineTick, gui::kNone, 0, 0, 0});
    } else {
      nextTick += std::chrono::milliseconds(gui::TickInterval());
      if (fineMs == 0) nextFine = nextTick;
      gui::Dispatch(gui::Event{gui::EventKind::TimerTick, gui::kNone, 0, 0, 0});
    }
    const int note = Entry().PressedNote;
    if (note == 0 || note == seen) {
      if (note == 0) seen = 0;
      continue;
    }
    seen = note;
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(playedMutex);
    if (played.empty()) continue;  // what the start left there
    if (matched < played.size() && played[matched].note == note)
      delays.push_back(MsSince(played[matched++].arrived, now));
    else if (++others && std::getenv("ZELVIO_BENCH_VERBOSE"))
      std::printf("  entry of note %d, expected %d\n", note, matched < played.size() ? played[matched].note : -1);
  }
  keyboard.join();
  std::printf(
      "clock %3d/s: %2zu of %d notes entered (%d entries no key accounts for), %d messages lost at the port; "
      "arrival to entry: median %.1f ms, "
      "95%% %.1f ms, max %.1f ms\n",
      clocksPerSecond, matched, kPresses, others, port.Lost(), testing::Percentile(delays, 0.5),
      testing::Percentile(delays, 0.95), testing::Percentile(delays, 1.0));
}

}  // namespace

int main() {
  char folder[] = "/tmp/zelvio-bench-XXXXXX";
  setenv("XDG_DATA_HOME", mkdtemp(folder), 1);
  streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
  BenchSystem system;
  InstallMidiSystem(&system);
  StartUp();
  MDI::MenuAction(MDI::MENU_INTERVALL);
  IniClass::Schreiben("", "MIDI", "SignalIn", "1");
  IniClass::Schreiben("", "MIDI", "MidiInDevice", "Keys");
  MIDI::StartUp();
  MIDI::InputReady();
  for (int rate : {48, 200}) Measure(system, rate);
  InstallMidiSystem(nullptr);
  return 0;
}
