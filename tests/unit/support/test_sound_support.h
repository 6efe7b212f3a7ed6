// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the sound and MIDI tests: a fake MIDI system that records what
// the facade does with it, synthetic samples, and a fixture that puts the
// recording audio backend and the fake MIDI system behind the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/midi/midi_ports.h"
#include "sound/midi.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"
#include "sound/sound_state.h"
#include "test_support.h"

namespace zelvio::testing {

// What one fake port object was asked to do.
struct FakePortLog {
  std::string clientName;
  unsigned queueLimit = 0;
  std::vector<std::string> calls;    // "open 1 RtMidi Output", "close", "ignore 1 0 0"
  std::vector<midi::Bytes> sent;     // output: every message sent
  std::deque<midi::Bytes> incoming;  // input: messages waiting in the library's queue
  int openPort = -1;                 // the port open now, -1 none
  // Input: what the library drops as they arrive (its defaults), and the
  // messages lost because its queue was full.
  bool ignoreSysex = true, ignoreTiming = true, ignoreSensing = true;
  int dropped = 0;

  // A message reaching an input port as the library takes it: dropped when
  // the port is closed or filters it, or when the queue holds queueLimit.
  void Arrive(const midi::Bytes& message) {
    if (openPort < 0 || message.empty()) return;
    const unsigned char status = message[0];
    if ((status == 0xF0 && ignoreSysex) || ((status == 0xF8 || status == 0xF1) && ignoreTiming) ||
        (status == 0xFE && ignoreSensing))
      return;
    if (incoming.size() >= queueLimit) {
      ++dropped;
      return;
    }
    incoming.push_back(message);
  }
};

// A MIDI system whose ports are plain names. Port objects share their log
// with the system, so a test can look at them after the facade took them.
class FakeMidiSystem : public midi::System {
 public:
  std::vector<std::string> outPorts, inPorts;
  std::vector<std::shared_ptr<FakePortLog>> outputs, inputs;  // one per object created
  bool refuseOpen = false;                                    // every port fails to open (taken by another client)

  std::unique_ptr<midi::Output> CreateOutput(const std::string& clientName) override {
    auto log = std::make_shared<FakePortLog>();
    log->clientName = clientName;
    outputs.push_back(log);
    return std::make_unique<Out>(this, log);
  }
  std::unique_ptr<midi::Input> CreateInput(const std::string& clientName, unsigned queueLimit) override {
    auto log = std::make_shared<FakePortLog>();
    log->clientName = clientName;
    log->queueLimit = queueLimit;
    inputs.push_back(log);
    return std::make_unique<In>(this, log);
  }

  // Everything the (only) output object sent, as hex text: "90 3c 50|90 3c 00".
  std::string SentText() const {
    std::ostringstream out;
    if (outputs.empty()) return "";
    bool firstMessage = true;
    for (const midi::Bytes& m : outputs.back()->sent) {
      if (!firstMessage) out << '|';
      firstMessage = false;
      for (std::size_t i = 0; i < m.size(); ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x", m[i]);
        out << (i ? " " : "") << buf;
      }
    }
    return out.str();
  }

 private:
  template <typename Base>
  class FakePort : public Base {
   public:
    FakePort(FakeMidiSystem* system, std::shared_ptr<FakePortLog> log, bool output)
        : system_(system), log_(std::move(log)), output_(output) {}
    unsigned PortCount() override { return static_cast<unsigned>(Names().size()); }
    std::string PortName(unsigned i) override { return i < Names().size() ? Names()[i] : ""; }
    bool Open(unsigned i, const std::string& portName) override {
      log_->calls.push_back("open " + std::to_string(i) + " " + portName);
      if (system_->refuseOpen) return false;
      log_->openPort = static_cast<int>(i);
      return i < Names().size();
    }
    void Close() override {
      log_->calls.push_back("close");
      log_->openPort = -1;
    }
    std::string Api() const override { return "fake"; }

   protected:
    const std::vector<std::string>& Names() const { return output_ ? system_->outPorts : system_->inPorts; }
    FakeMidiSystem* system_;
    std::shared_ptr<FakePortLog> log_;
    bool output_;
  };

  class Out : public FakePort<midi::Output> {
   public:
    Out(FakeMidiSystem* s, std::shared_ptr<FakePortLog> log) : FakePort(s, std::move(log), true) {}
    void Send(const midi::Bytes& message) override {
      if (log_->openPort >= 0) log_->sent.push_back(message);
    }
  };

  class In : public FakePort<midi::Input> {
   public:
    In(FakeMidiSystem* s, std::shared_ptr<FakePortLog> log) : FakePort(s, std::move(log), false) {}
    void IgnoreTypes(bool sysex, bool timing, bool sensing) override {
      log_->calls.push_back("ignore " + std::to_string(sysex) + " " + std::to_string(timing) + " " +
                            std::to_string(sensing));
      log_->ignoreSysex = sysex;
      log_->ignoreTiming = timing;
      log_->ignoreSensing = sensing;
    }
    bool Next(midi::Bytes& message) override {
      message.clear();
      if (log_->openPort < 0 || log_->incoming.empty()) return false;
      message = log_->incoming.front();
      log_->incoming.pop_front();
      return !message.empty();
    }
  };
};

// A decoded sound of the given length, silent.
inline audio::Pcm SilentPcm(int millis, int rate = 22050) {
  audio::Pcm pcm;
  pcm.channels = 2;
  pcm.rate = rate;
  pcm.samples.assign(static_cast<std::size_t>(rate) * static_cast<std::size_t>(millis) / 1000 * 2, 0);
  return pcm;
}

// The program state of a test with the recording audio backend and the fake
// MIDI system installed, and the sample slots 0..36 holding 1.5 s sounds
// named "s0" .. "s36" (no decoding: the queue only needs something to cue).
class SoundTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ResetSoundState();
    audio::InstallBackend(&audio_);
    InstallMidiSystem(&midi_);
    oldSink_ = SetQueueMessageSink(nullptr);
  }
  void TearDown() override {
    SetQueueMessageSink(oldSink_);
    ResetSoundState();
    InstallMidiSystem(nullptr);
    audio::InstallBackend(nullptr);
    ProgramTest::TearDown();
  }

  void FillSamples() {
    for (int i = 0; i <= 36; ++i)
      Samples()[static_cast<std::size_t>(i)] = audio_.CreateSound("s" + std::to_string(i), SilentPcm(1500));
  }

  std::int64_t Now() { return clock_.Millis(); }

  // Moves the clock to t and runs one queue pass, as a tick at t would.
  void TickAt(std::int64_t t) {
    clock_.Set(t);
    SoundTyp::CheckListe();
  }

  // The pending events as text rows "at ton kanal volume lang message", times from `start`.
  std::vector<std::string> QueueRows(std::int64_t start) const {
    std::vector<std::string> rows;
    for (const auto& e : Playback().SoundQueue) {
      if (!e->Pending()) continue;
      rows.push_back(std::to_string(e->Zeit - start) + " " + std::to_string(e->Ton) + " " + std::to_string(e->Kanal) +
                     " " + std::to_string(e->Volume) + " " + std::to_string(e->Lang) + " " +
                     std::to_string(static_cast<int>(e->Message)));
    }
    return rows;
  }

  audio::RecordingBackend audio_{"recording"};
  FakeMidiSystem midi_;

 private:
  QueueMessageSink oldSink_;
};

}  // namespace zelvio::testing
