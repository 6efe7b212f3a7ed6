// SPDX-License-Identifier: GPL-3.0-or-later
// Instrument samples and the audio layer under them: decoding from archive
// bytes, LoadInstrument with its fallback, and the silent backend's record
// and reclaiming of channels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/ini.h"
#include "config/paths.h"
#include "platform/streams/streams.h"
#include "test_sound_support.h"

namespace zelvio {
namespace {

using testing::SoundTest;

class SampleTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    Paths().ResourcePrefix = kResourcePrefix;
  }
  static std::string Entry(const std::string& name) { return *streams::ReadBytes(std::string(kResourcePrefix) + name); }
  // The file names in slots 0..36, "" for an empty slot.
  static std::vector<std::string> SlotNames() {
    std::vector<std::string> names;
    for (int i = 0; i <= 36; ++i) {
      const audio::SoundRef& s = Samples()[static_cast<std::size_t>(i)];
      names.push_back(s ? s->Name() : "");
    }
    return names;
  }
  static std::vector<std::string> Expected(const std::string& instrument) {
    std::vector<std::string> names;
    for (int i = 0; i <= 36; ++i) names.push_back(instrument + std::to_string(i) + ".ogg");
    return names;
  }
};

TEST_F(SampleTest, DecodesArchiveSamplesIntoStereoPcm) {
  struct Case {
    const char* entry;
    int rate;
  };
  for (const Case c : {Case{"Piano0.ogg", 22050}, Case{"Piano36.ogg", 22050}, Case{"Orgel 12.ogg", 44100},
                       Case{"Strings20.ogg", 44100}, Case{"Flute36.ogg", 44100}}) {
    const auto pcm = audio::DecodeOggVorbis(Entry(c.entry));
    ASSERT_TRUE(pcm) << c.entry;
    EXPECT_EQ(pcm->channels, 2) << c.entry;
    EXPECT_EQ(pcm->rate, c.rate) << c.entry;
    const double seconds = static_cast<double>(pcm->Frames()) / pcm->rate;
    EXPECT_GT(seconds, 1.0) << c.entry;
    EXPECT_LT(seconds, 2.0) << c.entry;
    int peak = 0;
    for (std::int16_t v : pcm->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 1000) << c.entry << " decodes to silence";
  }
}

TEST_F(SampleTest, BytesThatAreNoOggVorbisDecodeToNothing) {
  const std::string ogg = Entry("Piano5.ogg");
  std::string damagedHeader = ogg;
  for (std::size_t i = 28; i < 60 && i < damagedHeader.size(); ++i) damagedHeader[i] = 'x';
  for (const std::string& bytes : {std::string(), std::string("OggS"), std::string(5000, '\0'), Entry("English.ini"),
                                   ogg.substr(0, 40), damagedHeader}) {
    EXPECT_FALSE(audio::DecodeOggVorbis(bytes)) << bytes.size() << " bytes";
  }
  // A stream cut short keeps what it holds: cut three quarters in, past its
  // first whole page of audio (a small file has only a few pages).
  const auto half = audio::DecodeOggVorbis(ogg.substr(0, ogg.size() * 3 / 4));
  const auto whole = audio::DecodeOggVorbis(ogg);
  ASSERT_TRUE(half);
  ASSERT_TRUE(whole);
  EXPECT_LT(half->Frames(), whole->Frames());
  EXPECT_GT(half->Frames(), 0u);
}

TEST_F(SampleTest, LoadInstrumentFillsSlotsZeroToThirtySixAndFallsBackToThePiano) {
  struct Case {
    std::string name;
    std::string loaded;
    int rate;
  };
  const Case cases[] = {
      {"Piano", "Piano", 22050}, {"Orgel ", "Orgel ", 44100}, {"Strings", "Strings", 44100},
      {"Flute", "Flute", 44100}, {"", "Piano", 22050},        {"Orgel", "Piano", 22050},
      {"Harp", "Piano", 22050},  {"flute", "flute", 44100},  // archive names match without regard to case
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadInstrument(c.name), 0);
    EXPECT_EQ(SlotNames(), Expected(c.loaded)) << "'" << c.name << "'";
    EXPECT_EQ(Samples()[0]->Rate(), c.rate) << "'" << c.name << "'";
    for (std::size_t i = 37; i < Samples().size(); ++i) EXPECT_EQ(Samples()[i], nullptr) << i;
  }
}

TEST_F(SampleTest, AFirstRunWithoutAnAudioInstrumentKeyLoadsThePiano) {
  // What start-up does with the settings file as it is on a first run.
  LoadInstrument(IniClass::Lesen("", "MIDI", "AudioInstrument"));
  EXPECT_EQ(SlotNames(), Expected("Piano"));
}

TEST_F(SampleTest, OnlyTheFirstFileDecidesTheFallback) {
  // A folder in place of the archive, holding two files of "Harp" and none of the piano.
  Paths().ResourcePrefix = home_.Path();
  testing::WriteFile(home_.Path() + "Harp0.ogg", Entry("Flute0.ogg"));
  testing::WriteFile(home_.Path() + "Harp2.ogg", Entry("Flute2.ogg"));
  LoadInstrument("Harp");
  std::vector<std::string> expected(37, "");
  expected[0] = "Harp0.ogg";
  expected[2] = "Harp2.ogg";
  EXPECT_EQ(SlotNames(), expected);

  LoadInstrument("Lute");  // no first file: the piano, which is not there either
  EXPECT_EQ(SlotNames(), std::vector<std::string>(37, ""));
}

TEST_F(SampleTest, AnotherInstrumentDoesNotTouchNotesAlreadySounding) {
  LoadInstrument("Piano");
  const std::weak_ptr<audio::Sound> oldSample = Samples()[12];
  const std::int64_t t = Now();
  SoundTyp::AddSound({.Zeit = t, .Ton = 48, .Volume = 80, .Lang = 1000});
  TickAt(t + 1);
  LoadInstrument("Flute");
  // The sounding note's channel keeps the old sample alive and still fades.
  EXPECT_FALSE(oldSample.expired());
  SoundTyp::AddSound({.Zeit = t + 100, .Ton = 48, .Volume = 80});
  TickAt(t + 2000);
  std::vector<std::string> cued;
  int volumesOfFirst = 0;
  for (const audio::AudioCall& c : audio_.Log()) {
    if (c.kind == audio::AudioCall::Kind::Cue) cued.push_back(c.sound);
    if (c.kind == audio::AudioCall::Kind::Volume && c.channel == 1) ++volumesOfFirst;
  }
  EXPECT_EQ(cued, (std::vector<std::string>{"Piano12.ogg", "Flute12.ogg"}));
  EXPECT_EQ(volumesOfFirst, 22);
  // Once the note has died away and nothing refers to it, the old sample is released.
  ResetSoundState();
  clock_.Advance(2000);
  EXPECT_EQ(audio_.LiveChannels(), 0);
  EXPECT_TRUE(oldSample.expired());
}

TEST_F(SampleTest, TheSilentBackendRecordsCuesVolumesAndResumesWithTheirTimes) {
  const audio::SoundRef sound = audio_.CreateSound("a.ogg", testing::SilentPcm(1000));
  EXPECT_EQ(audio::CueSound(nullptr), nullptr);  // no sound: no channel, nothing recorded
  audio::SetChannelVolume(nullptr, 0.5f);
  audio::ResumeChannel(nullptr);
  EXPECT_TRUE(audio_.Log().empty());

  const std::int64_t t = Now();
  const audio::ChannelRef c = audio::CueSound(sound);
  clock_.Advance(3);
  audio::SetChannelVolume(c, 0.25f);
  clock_.Advance(4);
  audio::ResumeChannel(c);
  ASSERT_EQ(audio_.Log().size(), 3u);
  const auto& log = audio_.Log();
  EXPECT_EQ(log[0].kind, audio::AudioCall::Kind::Cue);
  EXPECT_EQ(log[0].time, t);
  EXPECT_EQ(log[0].sound, "a.ogg");
  EXPECT_EQ(log[1].kind, audio::AudioCall::Kind::Volume);
  EXPECT_EQ(log[1].time, t + 3);
  EXPECT_FLOAT_EQ(log[1].volume, 0.25f);
  EXPECT_EQ(log[2].kind, audio::AudioCall::Kind::Resume);
  EXPECT_EQ(log[2].time, t + 7);
  for (const auto& call : log) EXPECT_EQ(call.channel, c->Id());
}

TEST_F(SampleTest, FinishedUnreferencedChannelsAreReclaimed) {
  const audio::SoundRef sound = audio_.CreateSound("a.ogg", testing::SilentPcm(1000));
  audio::ChannelRef held = audio::CueSound(sound);  // a fade step still refers to it
  audio::ResumeChannel(held);
  // A long session: a note every 100 ms, each dropped at once.
  for (int i = 0; i < 2000; ++i) {
    audio::ResumeChannel(audio::CueSound(sound));
    clock_.Advance(100);
    // The notes of the last second still sound; the one held stays.
    EXPECT_LE(audio_.LiveChannels(), 12) << i;
  }
  EXPECT_GE(audio_.LiveChannels(), 10);
  clock_.Advance(1000);
  EXPECT_EQ(audio_.LiveChannels(), 1);  // only the one still referenced
  held.reset();
  audio::CueSound(sound);  // cued, never resumed, dropped: nothing can start it
  EXPECT_EQ(audio_.LiveChannels(), 0);
}

}  // namespace
}  // namespace zelvio
