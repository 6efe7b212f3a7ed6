// SPDX-License-Identifier: GPL-3.0-or-later
// A machine with no sound device and no MIDI system: the program's sound
// code runs on silently, on both outputs, and nothing fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "config/ini.h"
#include "config/paths.h"
#include "e2e_support.h"
#include "exercises/players.h"
#include "platform/audio/audio.h"
#include "platform/streams/archive.h"
#include "sound/midi.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"
#include "sound/sound_state.h"

namespace zelvio {
namespace {

class NoDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", (home_.Path() + "data").c_str(), 1);
    streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
    SetUpPaths();
    Paths().ResourcePrefix = kResourcePrefix;
    ResetSoundState();
  }
  void TearDown() override {
    ResetSoundState();
    audio::Shutdown();
  }
  e2e::TempDir home_;
};

TEST_F(NoDevicesTest, TheProgramPlaysSilentlyAndRunsOn) {
  EXPECT_FALSE(audio::Initialise()) << "a sound device was opened although none should exist";
  ASSERT_EQ(audio::CurrentBackend().Name(), "silent");
  LoadInstrument("Piano");
  for (int i = 0; i <= 36; ++i) ASSERT_NE(Samples()[static_cast<std::size_t>(i)], nullptr) << i;
  const auto* silent = dynamic_cast<const audio::RecordingBackend*>(&audio::CurrentBackend());
  ASSERT_NE(silent, nullptr);
  const std::size_t before = silent->Log().size();

  // Audio output: the test tune is played, silently.
  IniClass::Schreiben("", "MIDI", "SignalOut", "0");
  SoundTyp::StartUp();
  PlayTestTune();
  e2e::RunTimers(5000, [] { return SoundTyp::IsBussy() == 0; });
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
  int cues = 0;
  for (std::size_t i = before; i < silent->Log().size(); ++i)
    cues += silent->Log()[i].kind == audio::AudioCall::Kind::Cue;
  EXPECT_EQ(cues, 6);

  // MIDI output: no MIDI system, so no port, and the notes go nowhere.
  IniClass::Schreiben("", "MIDI", "SignalOut", "1");
  SoundTyp::StartUp();
  EXPECT_EQ(Midi().MidiOutState, 1);
  EXPECT_EQ(Midi().MidiInState, 1);
  EXPECT_EQ(MIDI::ListOutDevices(0), "");
  PlayTestTune();
  e2e::RunTimers(5000, [] { return SoundTyp::IsBussy() == 0; });
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
  EXPECT_EQ(MIDI::IsAnyMessage(), 0);
}

}  // namespace
}  // namespace zelvio

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // No sound driver OpenAL knows, no ALSA configuration (so no sequencer),
  // and a JACK server name nobody runs.
  zelvio::e2e::TempDir dir;
  std::ofstream(dir.Path() + "asound.conf") << "";
  setenv("ALSOFT_DRIVERS", "zelvio-no-such-driver", 1);
  setenv("ALSA_CONFIG_PATH", (dir.Path() + "asound.conf").c_str(), 1);
  setenv("JACK_DEFAULT_SERVER", ("zelvio-none-" + std::to_string(getpid())).c_str(), 1);
  return RUN_ALL_TESTS();
}
