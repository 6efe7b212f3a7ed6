// SPDX-License-Identifier: GPL-3.0-or-later
// The main loop's part in sound: the tick and the fine timer run the
// playback queue, and take MIDI input in at most every 10 ms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "entry/entry_state.h"
#include "sound/midi.h"
#include "sound/playback_queue.h"
#include "test_sound_support.h"

namespace zelvio {
namespace {

class MainLoopSoundTest : public testing::SoundTest {
 protected:
  testing::FakePortLog& In() { return *midi_.inputs.at(0); }
  void UseMidiOutput() {
    midi_.outPorts = {"Synth"};
    Playback().SignalOut = 1;
    MIDI::StartUp();
  }
  void Note(std::int64_t zeit, int ton, int volume, int lang) {
    SoundTyp::AddSound({.Zeit = zeit, .Ton = ton, .Volume = volume, .Lang = lang});
  }
};

// Through the tick itself: the first tick empties the library's queue, and
// the notes of the chord are entered one a tick; what is no note is passed
// over.
TEST_F(MainLoopSoundTest, AChordFromTheKeyboardLeavesThePortAtOnceAndIsEnteredNoteByNote) {
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  In().incoming = {{0x90, 60, 90}, {0x90, 64, 90}, {0x90, 67, 90}, {0x80, 60, 0}, {0x90, 64, 0}, {0x80, 67, 0}};
  std::vector<std::size_t> atPort, inRing;
  std::vector<int> entered;
  for (int tick = 0; tick < 5; ++tick) {
    clock_.Advance(50);
    TickUpdate();
    atPort.push_back(In().incoming.size());
    inRing.push_back(static_cast<std::size_t>(MIDI::IsAnyMessage()));
    entered.push_back(Entry().PressedNote);
  }
  EXPECT_EQ(atPort, (std::vector<std::size_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(inRing, (std::vector<std::size_t>{5, 4, 3, 0, 0}));
  EXPECT_EQ(entered, (std::vector<int>{12, 16, 19, 0, 0}));
}

TEST_F(MainLoopSoundTest, TheTickPollsAtMostOnceEveryTenMilliseconds) {
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  In().incoming = {{0x90, 60, 90}};
  TickUpdate();
  EXPECT_EQ(In().incoming.size(), 0u);
  In().incoming = {{0x90, 64, 90}};
  TickUpdate();  // same millisecond: no second poll
  EXPECT_EQ(In().incoming.size(), 1u);
  clock_.Advance(10);
  TickUpdate();  // poll time is now + 10: not yet passed
  EXPECT_EQ(In().incoming.size(), 1u);
  clock_.Advance(1);
  TickUpdate();
  EXPECT_EQ(In().incoming.size(), 0u);
}

// The fine timer runs every 10 ms while a MIDI input port is open, and
// enters a note between two ticks; with the port closed it stops.
TEST_F(MainLoopSoundTest, TheFineTimerPollsAnOpenMidiInput) {
  EXPECT_EQ(FineTimerMs(), 0);
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  EXPECT_EQ(FineTimerMs(), 0);  // not open yet
  ASSERT_TRUE(MIDI::InputReady());
  EXPECT_EQ(FineTimerMs(), 10);
  Note(Now() + 100, 60, 80, 0);
  EXPECT_EQ(FineTimerMs(), 5);  // notes to start on time come first
  StopPlayback();
  In().incoming = {{0x90, 64, 90}};
  clock_.Advance(10);
  FineTickUpdate();
  EXPECT_EQ(Entry().PressedNote, 16);
  EXPECT_TRUE(In().incoming.empty());
}

TEST_F(MainLoopSoundTest, TheMainLoopRunsTheQueueOnTicksAndBetweenThem) {
  UseMidiOutput();
  const std::int64_t t = Now();
  Note(t + 10, 60, 80, 0);
  Note(t + 20, 62, 80, 0);
  clock_.Set(t + 11);
  PollPlayback();
  EXPECT_EQ(midi_.SentText(), "90 48 50");
  clock_.Set(t + 21);
  TickUpdate();
  EXPECT_EQ(midi_.SentText(), "90 48 50|90 4a 50");
  Note(t + 100, 64, 80, 500);
  StopPlayback();
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

}  // namespace
}  // namespace zelvio
