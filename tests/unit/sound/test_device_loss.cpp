// SPDX-License-Identifier: GPL-3.0-or-later
// Sound devices lost while the program runs (the sound server stops, a
// headset is unplugged): the loss is noticed and said, a new device is
// looked for at most once a second while one is lost and never while all is
// well, and a device found again gets the samples anew.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/ini.h"
#include "config/paths.h"
#include "sound/audio_input.h"
#include "sound/device_watch.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"
#include "test_capture_support.h"
#include "test_sound_support.h"

namespace zelvio {
namespace {

// An output device of a sound server the test starts and stops.
class FakeOutput : public audio::RecordingBackend {
 public:
  explicit FakeOutput(std::string device) : RecordingBackend("fake"), device_(std::move(device)) {}
  std::string DeviceName() const override { return device_; }
  audio::SoundRef CreateSound(const std::string& name, audio::Pcm pcm) override {
    ++Created;
    return RecordingBackend::CreateSound(name, std::move(pcm));
  }
  bool Lost() const override { return Gone; }

  bool Gone = false;
  int Created = 0;

 private:
  std::string device_;
};

// The sound server: the devices it offers while it runs, and every open asked of it.
struct FakeServer {
  bool Running = true;
  std::vector<std::string> Devices = {"Speakers", "USB Headset"};
  std::vector<std::string> Asked;  // names asked for, "" the default device
  FakeOutput* Last = nullptr;      // the device opened last (owned by the audio layer)
};
FakeServer* server = nullptr;

std::unique_ptr<audio::Backend> OpenFake(const std::string& name) {
  server->Asked.push_back(name);
  if (!server->Running) return nullptr;
  const bool offered = std::find(server->Devices.begin(), server->Devices.end(), name) != server->Devices.end();
  if (!name.empty() && !offered) return nullptr;
  auto device = std::make_unique<FakeOutput>(name.empty() ? server->Devices.front() : name);
  server->Last = device.get();
  return device;
}

std::vector<std::string> TakeNotices() {
  std::vector<std::string> notices;
  while (const std::optional<std::string> n = TakeDeviceNotice()) notices.push_back(*n);
  return notices;
}

class DeviceLossTest : public testing::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    SetUpPaths();
    Paths().ResourcePrefix = kResourcePrefix;
    server = &server_;
    audio::SetBackendOpener(&OpenFake);
    // The program's own device, not the fixture's recording one.
    audio::InstallBackend(nullptr);
  }
  void TearDown() override {
    AudioInput::Close();
    audio::Shutdown();
    audio::SetBackendOpener(nullptr);
    server = nullptr;
    SoundTest::TearDown();
  }
  // Starts as the program does: the device, then the stored instrument.
  FakeOutput& Start() {
    EXPECT_TRUE(audio::Initialise());
    LoadInstrument(IniClass::Lesen("", "MIDI", "AudioInstrument"));
    return *server_.Last;
  }
  // Ticks every 50 ms from `from` up to `to` (inclusive), as the main loop does.
  void TicksUntil(std::int64_t from, std::int64_t to) {
    for (std::int64_t t = from; t <= to; t += 50) WatchSoundDevices(t);
  }

  FakeServer server_;
};

TEST_F(DeviceLossTest, ALostOutputIsSaidAndReopenedWithItsSamplesOnceTheServerIsBack) {
  FakeOutput& first = Start();
  ASSERT_EQ(first.Created, 37);
  const audio::SoundRef before = Samples()[10];
  server_.Asked.clear();

  // All is well: the device is never opened again.
  TicksUntil(0, 5000);
  EXPECT_TRUE(server_.Asked.empty());
  EXPECT_TRUE(TakeNotices().empty());

  // The server stops.
  server_.Running = false;
  first.Gone = true;
  WatchSoundDevices(5000);
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"{{SoundOutputLost}}"});
  EXPECT_TRUE(audio::OutputMissing());
  EXPECT_TRUE(SoundTyp::Unheard()) << "the question's prompt must say that nothing is heard";
  EXPECT_EQ(audio::CurrentBackend().Name(), "silent");

  // While it is away, one try a second; the loss is said once.
  TicksUntil(5050, 8000);
  EXPECT_EQ(server_.Asked, (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(TakeNotices().empty());

  // The server runs again: the next try opens a new device and the samples
  // are made anew on it.
  server_.Running = true;
  TicksUntil(8050, 8950);
  EXPECT_TRUE(audio::OutputMissing()) << "tried before a second had passed";
  WatchSoundDevices(9000);
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"{{SoundOutputBack}}"});
  ASSERT_NE(server_.Last, &first);
  EXPECT_EQ(&audio::CurrentBackend(), server_.Last);
  EXPECT_FALSE(audio::OutputMissing());
  EXPECT_EQ(server_.Last->Created, 37);
  ASSERT_TRUE(Samples()[10]);
  EXPECT_NE(Samples()[10], before);
  EXPECT_EQ(Samples()[10]->Name(), before->Name());

  // And then it is left alone again.
  server_.Asked.clear();
  TicksUntil(9050, 12000);
  EXPECT_TRUE(server_.Asked.empty());
}

TEST_F(DeviceLossTest, TheChosenOutputIsAskedForFirstAndTheDefaultOneWhenItIsGone) {
  Start();
  ASSERT_TRUE(audio::SwitchOutputDevice("USB Headset"));
  server_.Last->Gone = true;
  WatchSoundDevices(0);
  server_.Asked.clear();

  // The headset is back: it is the one opened.
  WatchSoundDevices(1000);
  EXPECT_EQ(server_.Asked, std::vector<std::string>{"USB Headset"});
  EXPECT_EQ(audio::OutputDeviceName(), "USB Headset");

  // Unplugged for good: the default device rather than none.
  server_.Last->Gone = true;
  server_.Devices = {"Speakers"};
  WatchSoundDevices(2000);
  server_.Asked.clear();
  WatchSoundDevices(3000);
  EXPECT_EQ(server_.Asked, (std::vector<std::string>{"USB Headset", ""}));
  EXPECT_EQ(audio::OutputDeviceName(), "Speakers");
  EXPECT_EQ(TakeNotices(), (std::vector<std::string>{"{{SoundOutputLost}}", "{{SoundOutputBack}}",
                                                     "{{SoundOutputLost}}", "{{SoundOutputBack}}"}));
}

TEST_F(DeviceLossTest, WithTheNotesOnMidiALostAudioOutputIsReopenedWithoutAWord) {
  FakeOutput& first = Start();
  Playback().SignalOut = 1;
  first.Gone = true;
  WatchSoundDevices(0);
  WatchSoundDevices(1000);
  EXPECT_FALSE(audio::OutputMissing());
  EXPECT_NE(server_.Last, &first);
  EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(DeviceLossTest, ALostCaptureDeviceIsSaidAndListenedToAgainOnceItIsBack) {
  testing::CaptureScope capture;
  IniClass::Schreiben("", "MIDI", "SignalIn", "2");
  IniClass::Schreiben("", "MIDI", "AudioInDevice", "Line In");
  AudioInput::Apply();
  ASSERT_TRUE(AudioInput::IsOpen());
  capture->opened.clear();

  TicksUntil(0, 3000);
  EXPECT_TRUE(capture->opened.empty()) << "a device that works is left alone";

  capture->lost = true;
  capture->refuse = true;
  WatchSoundDevices(3000);
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"{{AudioInLost}}"});
  EXPECT_FALSE(AudioInput::IsOpen());
  EXPECT_FALSE(capture->IsOpen()) << "the lost stream is closed";
  EXPECT_EQ(AudioInput::Problem(), "{{AudioInLost}}");

  // One try a second while it is away (the chosen device, then the default one).
  TicksUntil(3050, 5000);
  EXPECT_EQ(capture->opened, (std::vector<std::string>{"Line In", "", "Line In", ""}));
  EXPECT_EQ(AudioInput::Problem(), "{{AudioInLost}}");
  EXPECT_TRUE(TakeNotices().empty());

  capture->lost = false;
  capture->refuse = false;
  TicksUntil(5050, 6000);
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"{{AudioInBack}}"});
  ASSERT_TRUE(AudioInput::IsOpen());
  EXPECT_EQ(AudioInput::DeviceName(), "Line In");
  EXPECT_EQ(AudioInput::Problem(), "");

  // Choosing the mouse while it is lost ends the search.
  capture->lost = true;
  WatchSoundDevices(7000);
  IniClass::Schreiben("", "MIDI", "SignalIn", "0");
  AudioInput::Apply();
  capture->opened.clear();
  TicksUntil(7050, 10000);
  EXPECT_TRUE(capture->opened.empty());
}

TEST_F(DeviceLossTest, AServerThatTakesOutputAndInputAtOnceIsSaidInOneText) {
  testing::CaptureScope capture;
  IniClass::Schreiben("", "MIDI", "SignalIn", "2");
  AudioInput::Apply();
  FakeOutput& first = Start();
  ASSERT_TRUE(AudioInput::IsOpen());

  server_.Running = false;
  first.Gone = true;
  capture->lost = true;
  capture->refuse = true;
  WatchSoundDevices(0);
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"{{SoundLost}}"});

  server_.Running = true;
  capture->lost = false;
  capture->refuse = false;
  TicksUntil(50, 1000);
  EXPECT_EQ(TakeNotices(), std::vector<std::string>{"{{SoundBack}}"});
  EXPECT_FALSE(audio::OutputMissing());
  EXPECT_TRUE(AudioInput::IsOpen());
}

}  // namespace
}  // namespace zelvio
