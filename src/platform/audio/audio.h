// SPDX-License-Identifier: GPL-3.0-or-later
// The audio layer: sounds decoded from Ogg Vorbis into PCM, one channel per
// started note (cued paused, given a volume, resumed), and the list of output
// devices.
//
// Two backends serve it. The OpenAL backend plays through the system's sound
// device; when no device can be opened the program runs on with the silent
// backend, which plays nothing and records what it was asked to do. Tests
// install a RecordingBackend of their own and read its log.
//
// Everything here is called on the main thread; decoding alone may run on
// worker threads inside LoadSounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvio::audio {

// The gain of the whole audio output, a decibel below full. The samples are
// levelled for single notes; five of them struck together (a chord with its
// bass) must still stay below -1 dBFS, which the sample tests check for every
// chord and interval the players lay out. A single note loses 1 dB.
constexpr float kOutputGain = 0.89f;

// Decoded sound: 16-bit samples, channels interleaved.
struct Pcm {
  int channels = 0;
  int rate = 0;
  std::vector<std::int16_t> samples;

  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Decodes a whole Ogg Vorbis stream held in memory; nothing when the bytes
// are not one (or hold no audio).
std::optional<Pcm> DecodeOggVorbis(std::string_view bytes);

// A loaded sample. Channels that play it keep it alive, so replacing the
// instrument never cuts a note that is sounding.
class Sound {
 public:
  virtual ~Sound() = default;
  const std::string& Name() const { return name_; }
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  std::size_t Frames() const { return frames_; }
  // Bytes of PCM the sample occupies wherever the backend keeps it.
  virtual std::size_t Bytes() const { return frames_ * static_cast<std::size_t>(channels_) * sizeof(std::int16_t); }

 protected:
  Sound(std::string name, const Pcm& pcm)
      : name_(std::move(name)), rate_(pcm.rate), channels_(pcm.channels), frames_(pcm.Frames()) {}

 private:
  std::string name_;
  int rate_;
  int channels_;
  std::size_t frames_;
};
using SoundRef = std::shared_ptr<Sound>;

// One started note. Dropping the last reference does not stop the sound; the
// backend reclaims the channel once it has finished.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void SetVolume(float volume) = 0;
  virtual void Resume() = 0;
  // Resumes a note that was due at plannedMillis (sys::Millis()); a backend
  // that can place it in its output stream keeps the plan's spacing.
  virtual void ResumeAt(std::int64_t plannedMillis) { Resume(); }
  // A number unique within the run, for logs and tests.
  int Id() const { return id_; }

 protected:
  explicit Channel(int id) : id_(id) {}

 private:
  int id_;
};
using ChannelRef = std::shared_ptr<Channel>;

class Backend {
 public:
  virtual ~Backend() = default;
  // "openal", "silent" or a test's name.
  virtual std::string Name() const = 0;
  // The device it plays on, as the system names it ("" when none).
  virtual std::string DeviceName() const { return ""; }
  // Takes the decoded PCM of a sample.
  virtual SoundRef CreateSound(const std::string& name, Pcm pcm) = 0;
  // A new channel holding the sound, paused; never null (a channel that
  // could not be had ignores what it is told).
  virtual ChannelRef Cue(const SoundRef& sound) = 0;
  // Channels the backend still holds (sounding or referenced).
  virtual int LiveChannels() = 0;
  // Cues that got no voice from the device (it ran out), since the start.
  virtual int FailedCues() const { return 0; }
  // Whether the device is paused while nothing sounds (it resumes for the
  // next note by itself).
  virtual bool Paused() const { return false; }
  // Called every few milliseconds by the main loop, to follow the device's clock.
  virtual void Poll() {}
  // Whether the device has gone (its sound server stopped, it was unplugged):
  // nothing it plays is heard any more, and it never comes back by itself.
  virtual bool Lost() const { return false; }
};

// What the silent and recording backends write down.
struct AudioCall {
  enum class Kind { Cue, Volume, Resume };
  Kind kind = Kind::Cue;
  std::int64_t time = 0;      // sys::Millis() when it was asked
  int channel = 0;            // Channel::Id()
  std::string sound;          // Sound::Name()
  float volume = 0.0f;        // for Volume
  std::int64_t planned = -1;  // for Resume: the time the note was due, -1 when not given
};

// Plays nothing and records every call, keeping the newest `capacity` calls.
// A channel counts as sounding for as long as its sample would play after
// Resume, so reclaiming behaves as with a real device.
class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(std::string name = "silent", std::size_t capacity = 100000);
  ~RecordingBackend() override;
  std::string Name() const override { return name_; }
  SoundRef CreateSound(const std::string& name, Pcm pcm) override;
  ChannelRef Cue(const SoundRef& sound) override;
  int LiveChannels() override;

  const std::deque<AudioCall>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  class RecordedChannel;
  void Record(AudioCall call);
  void Reclaim();

  std::string name_;
  std::size_t capacity_;
  std::deque<AudioCall> log_;
  std::vector<std::shared_ptr<RecordedChannel>> channels_;
  int nextId_ = 1;
};

// Opens the default output device. Returns false, and runs on with the silent
// backend, when there is none; never blocks for long and never throws.
bool Initialise();
// Whether Initialise found no device to play on, or the device was lost,
// and none has been opened since (nor a backend installed): what is played
// is not heard.
bool OutputMissing();
// Closes the device and releases every sound and channel the layer holds.
void Shutdown();

// What a check saw happen to a device (output or capture).
enum class DeviceChange { None, Lost, Back };
// Notices a device that was lost (the silent backend plays from then on,
// and OutputMissing is true) and, at most once every kReopenEveryMs while it
// is lost, opens a device again: the one that was asked for, else the
// system's default one. Back means a new device plays from now on: sounds
// made before it belong to the lost one and must be loaded again. Costs one
// query of the device while all is well.
DeviceChange CheckOutput(std::int64_t now);
inline constexpr std::int64_t kReopenEveryMs = 1000;
// What opens a device by name ("" the default one); null when none opens.
using BackendOpener = std::unique_ptr<Backend> (*)(const std::string& deviceName);
// Opens devices with this from now on (tests' fakes); null restores OpenAL.
void SetBackendOpener(BackendOpener opener);
// Uses this backend from now on (not owned; null restores the one
// Initialise chose, or the silent one).
void InstallBackend(Backend* backend);
Backend& CurrentBackend();

// Loads and decodes a sound from a file or archive path (the resource prefix
// rule applies); null when the path cannot be read or decoded.
SoundRef LoadSound(const std::string& path);
// Loads several sounds at once, decoding on worker threads; the result has
// one entry per path, null where that path failed.
std::vector<SoundRef> LoadSounds(const std::vector<std::string>& paths);

// A new channel with the sound, paused; null when there is no sound.
ChannelRef CueSound(const SoundRef& sound);
// Channel volume, 0.0 to 1.0; nothing for a null channel.
void SetChannelVolume(const ChannelRef& channel, float volume);
// Lets a cued channel sound; nothing for a null channel.
void ResumeChannel(const ChannelRef& channel);
// The same for a note that was due at plannedMillis.
void ResumeChannelAt(const ChannelRef& channel, std::int64_t plannedMillis);
// Lets the backend follow the device (the main loop calls it between ticks).
void Poll();

// The names of the audio output devices the system offers, in its order.
std::vector<std::string> OutputDevices();
// Plays on the named output device from now on. Sounds made before keep
// playing where they started; the caller loads its sounds again. Returns
// false, and keeps the device in use, when that one cannot be opened; true
// at once when it is the one in use.
bool SwitchOutputDevice(const std::string& name);
// The output device in use ("" the system's default, or none).
std::string OutputDeviceName();

}  // namespace zelvio::audio
