// The main loop's part in sound: the tick and the fine timer run the
// playback queue, and the tick takes MIDI input in at most every 10 ms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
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

// Through the tick itself: whatever consumer takes messages out of the ring
// afterwards, each tick moves exactly one message out of the library's queue.
TEST_F(MainLoopSoundTest, AChordFromTheKeyboardIsTakenInOverSixTicks) {
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  In().incoming = {{0x90, 60, 90}, {0x90, 64, 90}, {0x90, 67, 90}, {0x80, 60, 0}, {0x90, 64, 0}, {0x80, 67, 0}};
  std::vector<std::size_t> waiting;
  for (int tick = 0; tick < 7; ++tick) {
    clock_.Advance(50);
    TickUpdate();
    waiting.push_back(In().incoming.size());
  }
  EXPECT_EQ(waiting, (std::vector<std::size_t>{5, 4, 3, 2, 1, 0, 0}));
}

TEST_F(MainLoopSoundTest, TheTickPollsAtMostOnceEveryTenMilliseconds) {
  midi_.inPorts = {"Keys"};
  MIDI::StartUp();
  In().incoming = {{0x90, 60, 90}, {0x90, 64, 90}, {0x90, 67, 90}};
  TickUpdate();
  TickUpdate();  // same millisecond: no second poll
  EXPECT_EQ(In().incoming.size(), 2u);
  clock_.Advance(10);
  TickUpdate();  // poll time is now + 10: not yet passed
  EXPECT_EQ(In().incoming.size(), 2u);
  clock_.Advance(1);
  TickUpdate();
  EXPECT_EQ(In().incoming.size(), 1u);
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
