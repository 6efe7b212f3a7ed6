// SPDX-License-Identifier: GPL-3.0-or-later
// The audio device rests while nothing sounds: OpenAL Soft's null device
// (it mixes in real time like a sound card, into nothing) pauses a second
// after the last note ended, and the next note wakes it and plays.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/openal_backend.h"
#include "platform/system/system.h"

namespace zelvio::audio {
namespace {

// Waits (in real time, at most three seconds) until no channel sounds.
bool WaitUntilQuiet(Backend& backend) {
  for (int i = 0; i < 150 && backend.LiveChannels() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return backend.LiveChannels() == 0;
}

TEST(AudioPauseTest, TheDevicePausesAfterAQuietSecondAndTheNextNoteWakesIt) {
  sys::ManualClock clock(5000);
  sys::InstallClock(&clock);
  std::unique_ptr<Backend> backend = OpenOpenAlBackend();
  ASSERT_TRUE(backend) << "OpenAL Soft's null device did not open";
  Pcm pcm{1, 44100, std::vector<std::int16_t>(4410, 3000)};  // a tenth of a second
  const SoundRef sound = backend->CreateSound("beep", pcm);
  ASSERT_TRUE(sound);

  ChannelRef note = backend->Cue(sound);
  note->Resume();
  note.reset();
  backend->Poll();
  clock.Advance(10000);
  backend->Poll();
  EXPECT_FALSE(backend->Paused()) << "paused while a note sounds";

  ASSERT_TRUE(WaitUntilQuiet(*backend));
  backend->Poll();  // the quiet begins
  clock.Advance(900);
  backend->Poll();
  EXPECT_FALSE(backend->Paused()) << "paused too soon after the last note";
  clock.Advance(200);
  backend->Poll();
  EXPECT_TRUE(backend->Paused()) << "still running 1.1 quiet seconds after the last note";

  note = backend->Cue(sound);
  note->Resume();
  EXPECT_FALSE(backend->Paused()) << "the next note did not wake the device";
  note.reset();
  // The note sounds now: its channel stays live until it has played.
  EXPECT_EQ(backend->LiveChannels(), 1);
  EXPECT_TRUE(WaitUntilQuiet(*backend)) << "the note after the pause never ended: the mixer did not run";
  sys::InstallClock(nullptr);
}

}  // namespace
}  // namespace zelvio::audio

int main(int argc, char** argv) {
  // Before OpenAL Soft reads its configuration: its null device.
  setenv("ALSOFT_DRIVERS", "null", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
