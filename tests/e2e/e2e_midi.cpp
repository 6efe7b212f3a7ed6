// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end MIDI: the facade and the queue against a real MIDI system, a
// JACK server with its dummy driver that the test starts under a name of its
// own, with jack_midi_dump and jack_midiseq as the real peers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/ini.h"
#include "config/paths.h"
#include "e2e_support.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "sound/midi.h"
#include "sound/playback_queue.h"
#include "sound/sound_state.h"

namespace zelvio {
namespace {

constexpr int kRate = 44100;
constexpr int kPeriod = 256;  // frames: 5.8 ms, the resolution of JACK MIDI timing

std::string ServerName() { return "zelvio-e2e-" + std::to_string(getpid()); }

// The ports of the running server, from jack_lsp.
std::string ListPorts() {
  e2e::Child lsp({"jack_lsp", "-s", ServerName()});
  for (int i = 0; i < 500 && lsp.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return lsp.Output();
}

bool WaitForPort(const std::string& port, int timeoutMs = 10000) {
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    if (ListPorts().find(port) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// One line of jack_midi_dump -a: the frame and the bytes ("90 3c 50").
struct DumpedEvent {
  long frame = 0;
  std::string bytes;
};

std::vector<DumpedEvent> ParseDump(const std::string& text) {
  std::vector<DumpedEvent> events;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    DumpedEvent e;
    e.frame = std::atol(line.substr(0, colon).c_str());
    std::istringstream bytes(line.substr(colon + 1));
    std::string word;
    while (bytes >> word && word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])))
      e.bytes += (e.bytes.empty() ? "" : " ") + word;
    if (!e.bytes.empty()) events.push_back(e);
  }
  return events;
}

std::string BytesOf(const std::vector<DumpedEvent>& events) {
  std::string text;
  for (const DumpedEvent& e : events) text += (text.empty() ? "" : "|") + e.bytes;
  return text;
}

class JackMidiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"jackd", "jack_lsp", "jack_midi_dump", "jack_midiseq"})
      if (!e2e::HaveProgram(tool)) missing_ += std::string(missing_.empty() ? "" : ", ") + tool;
    if (!missing_.empty()) return;
    // Everything in this process, RtMidi included, talks to this server only.
    setenv("JACK_DEFAULT_SERVER", ServerName().c_str(), 1);
    server_ = new e2e::Child({"jackd", "--no-realtime", "-n", ServerName(), "-d", "dummy", "-r", std::to_string(kRate),
                              "-p", std::to_string(kPeriod)});
    serverUp_ = WaitForPort("system:playback_1");
  }
  static void TearDownTestSuite() {
    if (!server_) return;
    const pid_t pid = server_->Pid();
    const bool gone = server_->Stop();
    delete server_;
    server_ = nullptr;
    EXPECT_TRUE(gone) << "jackd (pid " << pid << ") is still there after the tests";
  }

  void SetUp() override {
    ASSERT_TRUE(missing_.empty()) << "needed for the MIDI tests but not installed: " << missing_
                                  << " (Debian package jackd2)";
    ASSERT_TRUE(serverUp_) << "jackd -d dummy did not come up as server " << ServerName();
    setenv("XDG_DATA_HOME", (home_.Path() + "data").c_str(), 1);
    SetUpPaths();
    ResetSoundState();
  }
  void TearDown() override { ResetSoundState(); }

  // A jack_midi_dump client whose input port is "<name>:input".
  std::unique_ptr<e2e::Child> StartDump(const std::string& name) {
    auto dump = std::make_unique<e2e::Child>(std::vector<std::string>{"jack_midi_dump", "-a", name});
    EXPECT_TRUE(WaitForPort(name + ":input")) << "jack_midi_dump did not register " << name << ":input";
    return dump;
  }

  static inline e2e::Child* server_ = nullptr;
  static inline bool serverUp_ = false;
  static inline std::string missing_;
  e2e::TempDir home_;
};

TEST_F(JackMidiTest, NotesReachThePortNamedInTheSettingsOnTime) {
  auto dumpA = StartDump("zdumpA");
  auto dumpB = StartDump("zdumpB");
  IniClass::Schreiben("", "MIDI", "SignalOut", "1");
  IniClass::Schreiben("", "MIDI", "MidiInstrument", "19");
  IniClass::Schreiben("", "MIDI", "MidiOutDevice", "zdumpB:input");
  SoundTyp::StartUp();  // as after a menu command: MIDI on, programs sent, port opened by name
  ASSERT_EQ(Midi().MidiOutState, 3);
  std::vector<std::string> listed;
  for (int i = 0; !MIDI::ListOutDevices(i).empty(); ++i) listed.push_back(MIDI::ListOutDevices(i));
  EXPECT_NE(std::find(listed.begin(), listed.end(), "zdumpA:input"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "zdumpB:input"), listed.end());

  Question().QuestionNote1 = 12;  // MIDI 60
  Question().QuestionNote2 = 19;  // MIDI 67
  Question().NoteGap = 500;
  PlayInterval(100, QueueMessage::None);
  e2e::RunTimers(5000, [] { return SoundTyp::IsBussy() == 0; });
  e2e::RunTimers(300);

  const std::vector<DumpedEvent> b = ParseDump(dumpB->Output());
  // At 600 ms the second note-on comes first: the first note's end was queued after it.
  EXPECT_EQ(BytesOf(b), "c0 13 00|c1 13 00|c2 13 00|c3 13 00|90 3c 50|90 43 50|90 3c 00|90 43 00");
  EXPECT_EQ(ParseDump(dumpA->Output()).size(), 0u) << "the port not chosen got: " << dumpA->Output();
  ASSERT_EQ(b.size(), 8u);
  // Spacing against the plan, within a JACK period and the queue's own millisecond or two.
  auto ms = [&](std::size_t i) { return static_cast<double>(b[i].frame - b[4].frame) * 1000.0 / kRate; };
  const double planned[] = {0, 500, 500, 1000};
  for (std::size_t i = 4; i < 8; ++i) {
    std::printf("  %s at %7.1f ms (planned %6.1f)\n", b[i].bytes.c_str(), ms(i), planned[i - 4]);
    EXPECT_NEAR(ms(i), planned[i - 4], 10.0) << b[i].bytes;
  }
}

TEST_F(JackMidiTest, AnUnknownPortNameOpensTheFirstPort) {
  auto dumpA = StartDump("zdumpA");
  auto dumpB = StartDump("zdumpB");
  IniClass::Schreiben("", "MIDI", "MidiOutDevice", "unplugged:input");
  MIDI::StartUp();
  const std::string first = MIDI::ListOutDevices(0);
  ASSERT_TRUE(first == "zdumpA:input" || first == "zdumpB:input") << "port 0 is " << first;
  MIDI::SendNote(16, 72, 99);
  e2e::Child& chosen = first == "zdumpA:input" ? *dumpA : *dumpB;
  e2e::Child& other = first == "zdumpA:input" ? *dumpB : *dumpA;
  // The dump prints the note a JACK period or two later; on a loaded machine
  // (a sanitizer build) that can take longer than a fixed wait.
  e2e::RunTimers(3000, [&] { return !ParseDump(chosen.Output()).empty(); });
  e2e::RunTimers(200);
  EXPECT_EQ(BytesOf(ParseDump(chosen.Output())), "9f 48 63");
  EXPECT_EQ(ParseDump(other.Output()).size(), 0u);
}

TEST_F(JackMidiTest, NotesFromARealClientAreAllTakenByOneReceive) {
  // A one-second loop: note 60 on at 0, note 64 on at 250 ms, each off 500 ms later.
  e2e::Child seq({"jack_midiseq", "zseq", "44100", "0", "60", "22050", "11025", "64", "22050"});
  ASSERT_TRUE(WaitForPort("zseq:out"));
  for (const char* device : {"zseq:out", "unplugged:out"}) {
    SCOPED_TRACE(device);
    ResetSoundState();
    IniClass::Schreiben("", "MIDI", "MidiInDevice", device);
    MIDI::StartUp();
    ASSERT_EQ(MIDI::ListInDevices(0), "zseq:out");  // the only port that sends
    MIDI::Receive();                                // opens the port
    ASSERT_EQ(Midi().MidiInState, 3);
    while (MIDI::IsAnyMessage() > 0) MIDI::GetNextMessage();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // five or six messages wait now
    MIDI::Receive();
    const int taken = MIDI::IsAnyMessage();
    EXPECT_GE(taken, 4) << "one poll takes every message that waited";
    for (int k = 0; k < taken; ++k) {
      const MidiMessageTyp m = MIDI::GetNextMessage();
      EXPECT_TRUE(m.Typ == 9 || m.Typ == 8) << m.Typ;
      EXPECT_EQ(m.Kanal, 0);
      EXPECT_TRUE(m.Note == 60 || m.Note == 64) << m.Note;
      EXPECT_EQ(m.Volume, 64);
    }
  }
}

}  // namespace
}  // namespace zelvio
