// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI port facade against a fake MIDI system: the states of each
// direction, lazy opening by name with the fallback to port 0, the input
// filter, the bytes sent and the messages received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/ini.h"
#include "test_sound_support.h"

namespace zelvio {
namespace {

using Calls = std::vector<std::string>;

// Out() and In() return the first fake output and input object the facade created; at(0) throws
// while none exists, so each test calls them only after StartUp, OutAuf or InAuf has made one.
class MidiFacadeTest : public testing::SoundTest {
 protected:
  testing::FakePortLog& Out() { return *midi_.outputs.at(0); }
  testing::FakePortLog& In() { return *midi_.inputs.at(0); }
  // Drains the facade's ring into text, one "Typ Kanal Note Volume" per message joined by "|", so
  // an empty ring gives "". For example, the bytes 0x93 60 100 read back as "9 3 60 100": the
  // status's high nibble is the type and its low nibble the channel.
  std::string Ring() {
    std::string text;
    while (MIDI::IsAnyMessage() > 0) {
      const MidiMessageTyp m = MIDI::GetNextMessage();
      text += (text.empty() ? "" : "|") + std::to_string(m.Typ) + " " + std::to_string(m.Kanal) + " " +
              std::to_string(m.Note) + " " + std::to_string(m.Volume);
    }
    return text;
  }
};

// Each case starts StartUp twice from a reset state: the state of a direction reads 1 when its
// list of ports is empty and 2 when it has one, and exactly one output and one input object exist
// either way.
TEST_F(MidiFacadeTest, StartUpCreatesEachObjectOnceAndSetsItsState) {
  struct Case {
    std::vector<std::string> outPorts, inPorts;
    int outState, inState;
  };
  const Case cases[] = {
      {{}, {}, 1, 1},
      {{"Synth"}, {}, 2, 1},
      {{}, {"Keys"}, 1, 2},
      {{"Synth", "Other"}, {"Keys"}, 2, 2},
  };
  // ResetSoundState and the cleared fake lists make every case begin at state 0 with no objects.
  for (const Case& c : cases) {
    ResetSoundState();
    midi_.outputs.clear();
    midi_.inputs.clear();
    midi_.outPorts = c.outPorts;
    midi_.inPorts = c.inPorts;
    EXPECT_EQ(Midi().MidiOutState, 0);
    EXPECT_EQ(Midi().MidiInState, 0);
    MIDI::StartUp();
    // The second call must create no further object and change no state.
    MIDI::StartUp();
    EXPECT_EQ(Midi().MidiOutState, c.outState);
    EXPECT_EQ(Midi().MidiInState, c.inState);
    ASSERT_EQ(midi_.outputs.size(), 1u);
    ASSERT_EQ(midi_.inputs.size(), 1u);
    EXPECT_EQ(Out().clientName, "RtMidi Output Client");
    EXPECT_EQ(In().clientName, "RtMidi Input Client");
    EXPECT_EQ(In().queueLimit, 100u);
    EXPECT_EQ(MIDI::OutPortExists(), c.outPorts.empty() ? 0 : 1);
    EXPECT_EQ(MIDI::InPortExists(), c.inPorts.empty() ? 0 : 1);
  }
}

// State 1 stays even after ports appear: the note is not sent, the waiting message is not taken
// and the list stays empty, while OutPortExists asks the library and sees the new port.
TEST_F(MidiFacadeTest, StateOneIsNeverLeftEvenWhenPortsAppearLater) {
  MIDI::StartUp();
  midi_.outPorts = {"Synth"};
  midi_.inPorts = {"Keys"};
  In().incoming.push_back({0x90, 60, 100});
  MIDI::SendNote(1, 60, 100);
  MIDI::Receive();
  EXPECT_EQ(Midi().MidiOutState, 1);
  EXPECT_EQ(Midi().MidiInState, 1);
  EXPECT_TRUE(Out().calls.empty());
  EXPECT_EQ(MIDI::IsAnyMessage(), 0);
  EXPECT_EQ(MIDI::ListOutDevices(0), "");
  // The library itself does report the new port.
  EXPECT_EQ(MIDI::OutPortExists(), 1);
}

// Before StartUp no object exists, so even with a port offered OutPortExists gives 0.
TEST_F(MidiFacadeTest, BeforeStartUpNothingIsCreatedSentOrReceived) {
  midi_.outPorts = {"Synth"};
  MIDI::SendNote(1, 60, 100);
  MIDI::Receive();
  EXPECT_EQ(MIDI::OutPortExists(), 0);
  EXPECT_EQ(MIDI::ListOutDevices(0), "");
  EXPECT_TRUE(midi_.outputs.empty());
  EXPECT_TRUE(midi_.inputs.empty());
}

TEST_F(MidiFacadeTest, ListDevicesNamesPortsOnlyWithinRange) {
  midi_.outPorts = {"Synth A", "Synth B"};
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  EXPECT_EQ(MIDI::ListOutDevices(0), "Synth A");
  EXPECT_EQ(MIDI::ListOutDevices(1), "Synth B");
  EXPECT_EQ(MIDI::ListOutDevices(2), "");
  EXPECT_EQ(MIDI::ListOutDevices(-1), "");
  EXPECT_EQ(MIDI::ListInDevices(0), "Keys");
  EXPECT_EQ(MIDI::ListInDevices(1), "");
  MIDI::OutAuf("Synth B");  // an open port still lists the same names
  EXPECT_EQ(MIDI::ListOutDevices(1), "Synth B");
}

// Names match exactly and case-sensitively, and the first match wins: "piano" opens 2, "Piano "
// with its space opens 4, the second "Piano" at 3 is never reached, and "PIANO", "Gone" and ""
// fall back to port 0.
TEST_F(MidiFacadeTest, OutAufOpensTheFirstExactMatchElsePortZero) {
  midi_.outPorts = {"Synth", "Piano", "piano", "Piano", "Piano "};
  struct Case {
    const char* name;
    int port;
  };
  const Case cases[] = {{"Piano", 1}, {"piano", 2}, {"Piano ", 4}, {"Synth", 0}, {"Gone", 0}, {"", 0}, {"PIANO", 0}};
  MIDI::StartUp();
  for (const Case& c : cases) {
    Out().calls.clear();
    MIDI::OutAuf(c.name);
    EXPECT_EQ(Midi().MidiOutState, 3) << c.name;
    EXPECT_EQ(Out().openPort, c.port) << c.name;
    EXPECT_EQ(Out().calls.back(), "open " + std::to_string(c.port) + " RtMidi Output") << c.name;
  }
  // Opening again closes the open port first.
  Out().calls.clear();
  MIDI::OutAuf("Piano");
  EXPECT_EQ(Out().calls, (Calls{"close", "open 1 RtMidi Output"}));
}

// Every opened input port, the fallback one too, is told to ignore sysex, clock and active sensing
// ("ignore 1 1 1").
TEST_F(MidiFacadeTest, InAufDropsSysexClockAndSensingOnEveryPort) {
  midi_.inPorts = {"Keys", "Pads", "Pads"};
  MIDI::StartUp();
  MIDI::InAuf("Pads");
  EXPECT_EQ(In().calls, (Calls{"open 1 RtMidi Input", "ignore 1 1 1"}));
  In().calls.clear();
  MIDI::InAuf("Gone");  // the fallback port as well
  EXPECT_EQ(In().calls, (Calls{"close", "open 0 RtMidi Input", "ignore 1 1 1"}));
  EXPECT_EQ(Midi().MidiInState, 3);
  // A port that does not open is not asked.
  midi_.refuseOpen = true;
  In().calls.clear();
  MIDI::InAuf("Keys");
  EXPECT_EQ(In().calls, (Calls{"close", "open 0 RtMidi Input"}));
}

// Without StartUp, the first OutAuf or InAuf creates the one object of its direction and reaches
// state 3.
TEST_F(MidiFacadeTest, OutAufAndInAufStartTheFacadeThemselves) {
  midi_.outPorts = {"Synth"};
  midi_.inPorts = {"Keys"};
  MIDI::OutAuf("Synth");
  EXPECT_EQ(Midi().MidiOutState, 3);
  MIDI::InAuf("Keys");
  EXPECT_EQ(Midi().MidiInState, 3);
  EXPECT_EQ(midi_.outputs.size(), 1u);
  EXPECT_EQ(midi_.inputs.size(), 1u);
}

// StartUp leaves the output at state 2; the first send opens the port named in the settings (index
// 1 here) and later sends reuse it without a further open.
TEST_F(MidiFacadeTest, TheFirstSendOpensThePortNamedInTheSettings) {
  midi_.outPorts = {"Synth", "Wavetable"};
  IniClass::Schreiben("", "MIDI", "MidiOutDevice", "Wavetable");
  MIDI::StartUp();
  EXPECT_EQ(Midi().MidiOutState, 2);
  MIDI::SendNote(1, 60, 100);
  MIDI::SendNote(1, 60, 0);
  EXPECT_EQ(Out().calls, Calls{"open 1 RtMidi Output"});
  EXPECT_EQ(midi_.SentText(), "90 3c 64|90 3c 00");
  // A port chosen later is only stored: the open one stays.
  IniClass::Schreiben("", "MIDI", "MidiOutDevice", "Synth");
  MIDI::SendNote(1, 61, 100);
  EXPECT_EQ(Out().calls, Calls{"open 1 RtMidi Output"});
}

// A stored name no port has falls back to port 0 in both directions, opened by the first send and
// by the first Receive.
TEST_F(MidiFacadeTest, ASavedPortThatNoLongerExistsOpensTheFirstPort) {
  midi_.outPorts = {"Synth", "Wavetable"};
  midi_.inPorts = {"Keys", "Pads"};
  IniClass::Schreiben("", "MIDI", "MidiOutDevice", "Unplugged");
  IniClass::Schreiben("", "MIDI", "MidiInDevice", "Unplugged");
  MIDI::StartUp();
  MIDI::SendProgrammChange(1, 0);
  MIDI::Receive();
  EXPECT_EQ(Out().calls, Calls{"open 0 RtMidi Output"});
  EXPECT_EQ(In().calls, (Calls{"open 0 RtMidi Input", "ignore 1 1 1"}));
}

// A note's status is 0x90 plus channel minus 1 and a program's 0xC0 plus channel minus 1 with a
// zero third byte, every byte kept modulo 256. Channel 0 gives 0x90 - 1 = 0x8F; note 300 gives 300
// - 256 = 44 = 0x2c; -1 gives 0xff; 0x1B0 gives 0xb0.
TEST_F(MidiFacadeTest, StatusAndDataBytes) {
  midi_.outPorts = {"Synth"};
  MIDI::StartUp();
  struct Case {
    const char* name;
    void (*send)();
    const char* bytes;
  };
  const Case cases[] = {
      {"note on channel 1", [] { MIDI::SendNote(1, 60, 80); }, "90 3c 50"},
      {"note off channel 1", [] { MIDI::SendNote(1, 60, 0); }, "90 3c 00"},
      {"note on channel 16", [] { MIDI::SendNote(16, 84, 127); }, "9f 54 7f"},
      {"program channel 1", [] { MIDI::SendProgrammChange(1, 19); }, "c0 13 00"},
      {"program channel 16", [] { MIDI::SendProgrammChange(16, 87); }, "cf 57 00"},
      {"bytes modulo 256", [] { MIDI::SendNote(1, 300, 256 + 7); }, "90 2c 07"},
      {"channel 0 wraps into the note-off range", [] { MIDI::SendNote(0, 60, 80); }, "8f 3c 50"},
      {"negative bytes keep their low eight bits", [] { MIDI::SendProgrammChange(1, -1); }, "c0 ff 00"},
      {"only the first three bytes",
       [] {
         MIDI::Send({0x1B0, 7, 100, 99, 98});
       },
       "b0 07 64"},
  };
  for (const Case& c : cases) {
    Out().sent.clear();
    c.send();
    EXPECT_EQ(midi_.SentText(), c.bytes) << c.name;
  }
}

// Real-time messages (0xF8, 0xFE, 0xFA, 0xFC, 0xFF) are dropped; the rest go into the ring split
// into nibbles and data bytes. A two-byte control change reads Volume 0, and the sysex 0xF0 1 2 3
// 0xF7 keeps only its first two data bytes as "15 0 1 2".
TEST_F(MidiFacadeTest, ReceiveTakesEveryWaitingMessageButTheRealTimeOnes) {
  midi_.inPorts = {"Keys"};
  IniClass::Schreiben("", "MIDI", "MidiInDevice", "Keys");
  MIDI::StartUp();
  // Real-time messages a port let through, between the others.
  In().incoming = {{0xF8},    {0x93, 60, 100},       {0xFE}, {0x83, 60, 64}, {0xFA},
                   {0xB0, 7}, {0xF0, 1, 2, 3, 0xF7}, {0xFC}, {0xFF}};
  MIDI::Receive();
  EXPECT_TRUE(In().incoming.empty());
  EXPECT_EQ(Ring(), "9 3 60 100|8 3 60 64|11 0 7 0|15 0 1 2");
  MIDI::Receive();  // the library's queue is empty
  EXPECT_EQ(MIDI::IsAnyMessage(), 0);
  EXPECT_EQ(In().calls, (Calls{"open 0 RtMidi Input", "ignore 1 1 1"}));
}

// A single Receive takes more than 100 but fewer than all 1000 waiting messages, so repeated polls
// are needed to drain a flood.
TEST_F(MidiFacadeTest, AFloodIsTakenInBoundedPolls) {
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  In().incoming.assign(1000, midi::Bytes{0x90, 60, 90});
  MIDI::Receive();
  const int first = MIDI::IsAnyMessage();
  EXPECT_GT(first, 100);
  EXPECT_LT(first, 1000);
  while (!In().incoming.empty()) MIDI::Receive();
  EXPECT_EQ(MIDI::IsAnyMessage(), 1000);
  // Nobody taking them: the ring keeps the newest 4096.
  for (int i = 0; i < 5000; ++i) In().incoming.push_back({0x90, static_cast<unsigned char>(i % 128), 90});
  while (!In().incoming.empty()) MIDI::Receive();
  // 1000 + 5000 = 6000 messages into 4096 places drops the oldest 1904; the first new one left is
  // index 904, note 904 % 128 = 8.
  EXPECT_EQ(MIDI::IsAnyMessage(), 4096);
  // Of 1000 + 5000 the first 1904 gave way: the oldest left is new message 904.
  EXPECT_EQ(MIDI::GetNextMessage().Note, 904 % 128);
}

// A keyboard that sends clock: the port drops it, so its queue (of the
// library's 100) keeps room for every note however rarely it is polled.
TEST_F(MidiFacadeTest, ClockNeverCrowdsTheNotesOutOfThePortsQueue) {
  // Each pass simulates 5000 ms one millisecond at a time, polling every 50 ms.
  midi_.inPorts = {"Keys"};
  for (const int clocksPerSecond : {48, 200}) {
    ResetSoundState();
    IniClass::Schreiben("", "MIDI", "MidiInDevice", "Keys");  // the port chosen by name
    midi_.inputs.clear();
    MIDI::StartUp();
    MIDI::Receive();  // opens the port
    int notes = 0;
    for (int ms = 0; ms < 5000; ++ms) {
      // A clock arrives whenever the integer count ms * rate / 1000 steps up: at 48 per second
      // about every 20.8 ms (240 in all), at 200 per second every 5 ms (1000 in all).
      if (ms * clocksPerSecond / 1000 != (ms + 1) * clocksPerSecond / 1000) In().Arrive({0xF8});
      // A note-on every 250 ms gives 5000 / 250 = 20 notes, the count expected below, with its
      // note-off 100 ms later.
      if (ms % 250 == 0) In().Arrive({0x90, 60, 90});
      if (ms % 250 == 100) In().Arrive({0x80, 60, 0});
      if (ms % 50 == 0) {
        MIDI::Receive();
        while (MIDI::IsAnyMessage() > 0) notes += MIDI::GetNextMessage().Typ == 9 ? 1 : 0;
      }
    }
    EXPECT_EQ(notes, 20) << clocksPerSecond;
    // No message may have been lost from the fake port's queue of 100 between polls.
    EXPECT_EQ(In().dropped, 0) << clocksPerSecond;
  }
}

// GetNextMessage on an empty ring returns a message of all zeros, every time it is asked.
TEST_F(MidiFacadeTest, TheRingIsFirstInFirstOutAndEmptyMeansTypZero) {
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  In().incoming = {{0x90, 60, 90}, {0x90, 64, 91}, {0x90, 67, 92}};
  MIDI::Receive();
  MIDI::Receive();
  MIDI::Receive();
  EXPECT_EQ(MIDI::IsAnyMessage(), 3);
  EXPECT_EQ(MIDI::GetNextMessage().Note, 60);
  EXPECT_EQ(MIDI::GetNextMessage().Note, 64);
  EXPECT_EQ(MIDI::IsAnyMessage(), 1);
  EXPECT_EQ(MIDI::GetNextMessage().Volume, 92);
  for (int i = 0; i < 2; ++i) {
    const MidiMessageTyp none = MIDI::GetNextMessage();
    EXPECT_EQ(none.Typ, 0);
    EXPECT_EQ(none.Kanal + none.Note + none.Volume, 0);
  }
}

// One Receive takes all six messages and a second adds nothing; a note-on with velocity 0 keeps
// type 9 rather than being turned into 8.
TEST_F(MidiFacadeTest, OneReceivePutsTheChordIntoTheRingInOrder) {
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  In().incoming = {{0x90, 60, 90}, {0x90, 64, 90}, {0x90, 67, 90}, {0x80, 60, 0}, {0x90, 64, 0}, {0x80, 67, 0}};
  MIDI::Receive();
  EXPECT_EQ(MIDI::IsAnyMessage(), 6);
  MIDI::Receive();
  EXPECT_EQ(MIDI::IsAnyMessage(), 6);
  EXPECT_EQ(Ring(), "9 0 60 90|9 0 64 90|9 0 67 90|8 0 60 0|9 0 64 0|8 0 67 0");
}

// The hook gets the port's index and name at StartUp and each incoming message as decimal bytes,
// so 0x90 is printed as 144.
TEST_F(MidiFacadeTest, TheTraceHookHearsPortsAndMessages) {
  std::vector<std::string> lines;
  SetMidiTrace([&](const std::string& line) { lines.push_back(line); });
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  In().incoming = {{0x90, 60, 90}};
  MIDI::Receive();
  SetMidiTrace(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"MIDI port 0: Keys", "MIDI in: 144 60 90"}));
}

// The real library on this machine, whatever it offers (often nothing: no
// ALSA sequencer, no JACK server). No call may throw or fail loudly.
TEST(MidiWithoutASystem, EveryCallReturnsQuietly) {
  // No fake system is installed here, so every call below goes to the real library.
  ResetSoundState();
  InstallMidiSystem(nullptr);
  // A server name nobody uses, so that no running JACK server is reached.
  const char* old = std::getenv("JACK_DEFAULT_SERVER");
  // The old value is kept so that it can be put back at the end.
  const std::string saved = old ? old : "";
  setenv("JACK_DEFAULT_SERVER", "zelvio-unit-test-no-such-server", 1);
  // Nor print: a missing MIDI system is a normal case, asked for every tick.
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW({
    MIDI::StartUp();
    MIDI::OutPortExists();
    MIDI::InPortExists();
    MIDI::ListOutDevices(0);
    MIDI::ListInDevices(0);
    MIDI::OutAuf("none");
    MIDI::InAuf("none");
    MIDI::SendNote(1, 60, 100);
    MIDI::SendProgrammChange(1, 0);
    MIDI::Receive();
    MIDI::GetNextMessage();
    for (int i = 0; i < 5; ++i) MIDI::InPortExists();
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Whatever the machine offers, StartUp has run, so neither state can still be 0.
  EXPECT_GE(Midi().MidiOutState, 1);
  EXPECT_GE(Midi().MidiInState, 1);
  ResetSoundState();
  // Restores or removes the variable so later tests see the environment as it was.
  if (old)
    setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
  else
    unsetenv("JACK_DEFAULT_SERVER");
}

}  // namespace
}  // namespace zelvio
