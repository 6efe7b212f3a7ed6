// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "platform/system/system.h"

namespace zelvio::audio {
namespace {

// OpenAL starts a source only at the beginning of its next mixing period
// (1024 frames, 23 ms, unless configured otherwise), so notes started on
// time would still be heard up to a period apart from their plan. Instead
// every buffer begins with a little silence, and a note skips just enough of
// it that it is heard a fixed delay after its planned time, wherever the
// mixer happens to be. The mixer's progress is read from the device clock
// (ALC_SOFT_device_clock).
class StartScheduler {
 public:
  StartScheduler(ALCdevice* device, int periodMs)
      : device_(device),
        getInteger64_(alcIsExtensionPresent(device, "ALC_SOFT_device_clock") == ALC_TRUE
                          ? reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"))
                          : nullptr),
        padMs_(2 * periodMs + kMarginMs + 10) {}

  bool Works() const { return getInteger64_ != nullptr; }
  // After a pause of the device the mixer's lead starts afresh.
  void Forget() { ahead_.clear(); }
  // Leading silence every buffer gets, in milliseconds.
  int PadMs() const { return Works() ? padMs_ : 0; }

  // The mixer's position in the stream, in milliseconds.
  double DeviceMillis() const {
    ALCint64SOFT ns = 0;
    getInteger64_(device_, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
    return static_cast<double>(ns) / 1e6;
  }

  // Notes how far the mixer is ahead of the clock now. Between two mixing
  // periods this falls by a period; its recent maximum (right after a
  // period was mixed) is where a note can still be placed.
  void Observe() {
    if (!Works()) return;
    const auto now = static_cast<double>(sys::Millis());
    ahead_.push_back({now, DeviceMillis() - now});
    while (!ahead_.empty() && ahead_.front().at < now - kWindowMs) ahead_.pop_front();
  }

  // Milliseconds of the leading silence to skip so that a note due at
  // plannedMillis is heard at its place, for a source that starts playing
  // at device time deviceNow; the whole pad when the note is late.
  double SkipMs(double plannedMillis, double deviceNow) {
    Observe();
    double most = ahead_.back().ahead;
    for (const Sample& s : ahead_) most = std::max(most, s.ahead);
    const double startAt = plannedMillis + most + kMarginMs;  // in device time
    const double wait = std::clamp(startAt - deviceNow, 0.0, static_cast<double>(padMs_));
    return padMs_ - wait;
  }

 private:
  // Covers the fine timer's period and the queue's own lateness.
  static constexpr int kMarginMs = 10;
  static constexpr double kWindowMs = 10000;  // steady, yet short enough to follow a drifting device clock

  struct Sample {
    double at;
    double ahead;
  };
  ALCdevice* device_;
  LPALCGETINTEGER64VSOFT getInteger64_;
  int padMs_;
  std::deque<Sample> ahead_;
};

// The open device and its context. Sounds and channels hold it too, so a
// reference kept past Shutdown still talks to a live context.
struct AlDevice {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::unique_ptr<StartScheduler> scheduler;
  // Pausing the device while nothing sounds (ALC_SOFT_pause_device) spares
  // the mixer and the sound server their work; null where OpenAL lacks it.
  LPALCDEVICEPAUSESOFT pause = nullptr;
  LPALCDEVICERESUMESOFT resume = nullptr;
  bool paused = false;
  bool canDisconnect = false;    // ALC_EXT_disconnect: ALC_CONNECTED tells whether it is still there
  std::int64_t quietSince = -1;  // when the last note ended, -1 while one sounds

  // Runs the mixer again before anything is played.
  void Wake() {
    quietSince = -1;
    if (!paused) return;
    resume(device);
    paused = false;
    sys::Trace("audio: device resumed");
    if (scheduler) scheduler->Forget();
  }
  ~AlDevice() {
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
};

// Makes a device's context current for the lifetime of the guard. Sounds
// and channels may outlive a switch to another device, and OpenAL names
// buffers and sources per context: they must be released in their own.
class ContextGuard {
 public:
  explicit ContextGuard(ALCcontext* context) : previous_(alcGetCurrentContext()), context_(context) {
    if (context_ && previous_ != context_) alcMakeContextCurrent(context_);
  }
  ~ContextGuard() {
    if (context_ && previous_ != context_) alcMakeContextCurrent(previous_);
  }
  ContextGuard(const ContextGuard&) = delete;
  ContextGuard& operator=(const ContextGuard&) = delete;

 private:
  ALCcontext* previous_;
  ALCcontext* context_;
};

class AlSound : public Sound {
 public:
  AlSound(const std::string& name, const Pcm& pcm, std::shared_ptr<AlDevice> device, ALuint buffer, int padFrames)
      : Sound(name, pcm), device_(std::move(device)), buffer_(buffer), padFrames_(padFrames) {}
  ~AlSound() override {
    const ContextGuard own(device_->context);
    alDeleteBuffers(1, &buffer_);
  }
  std::size_t Bytes() const override {
    return Sound::Bytes() + static_cast<std::size_t>(padFrames_) * static_cast<std::size_t>(Channels()) * 2;
  }
  ALuint Buffer() const { return buffer_; }
  int PadFrames() const { return padFrames_; }

 private:
  std::shared_ptr<AlDevice> device_;
  ALuint buffer_;
  int padFrames_;
};

class AlChannel : public Channel {
 public:
  AlChannel(int id, std::shared_ptr<AlDevice> device, SoundRef sound, ALuint source)
      : Channel(id), device_(std::move(device)), sound_(std::move(sound)), source_(source) {}
  ~AlChannel() override {
    if (source_ == 0) return;
    const ContextGuard own(device_->context);
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
  void SetVolume(float volume) override {
    const ContextGuard own(device_->context);
    if (source_) alSourcef(source_, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  }
  // Heard with the same delay as a note that is due now.
  void Resume() override { ResumeAt(sys::Millis()); }
  void ResumeAt(std::int64_t plannedMillis) override {
    if (source_ == 0) return;
    const ContextGuard own(device_->context);
    device_->Wake();
    const auto* sound = static_cast<const AlSound*>(sound_.get());
    StartScheduler* scheduler = device_->scheduler.get();
    if (!scheduler || !scheduler->Works() || sound->PadFrames() == 0) {
      alSourcePlay(source_);
      return;
    }
    const double before = scheduler->DeviceMillis();
    const double skipMs = scheduler->SkipMs(static_cast<double>(plannedMillis), before);
    alSourcei(source_, AL_SAMPLE_OFFSET, Frames(skipMs, sound));
    alSourcePlay(source_);
    // If a period was mixed meanwhile, the source may start one period
    // later than reckoned: seek to where it must be by then. Had it started
    // with that period, it is exactly there already.
    const double after = scheduler->DeviceMillis();
    if (after != before) alSourcei(source_, AL_SAMPLE_OFFSET, Frames(skipMs + (after - before), sound));
  }
  // Playing, or still waiting to be resumed by someone who holds it.
  bool Playing() const {
    if (source_ == 0) return false;
    const ContextGuard own(device_->context);
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

 private:
  static ALint Frames(double ms, const AlSound* sound) {
    const auto frames = static_cast<ALint>(std::lround(ms * sound->Rate() / 1000.0));
    return std::clamp(frames, 0, sound->PadFrames());
  }

  std::shared_ptr<AlDevice> device_;
  SoundRef sound_;  // the buffer must outlive the source that plays it
  ALuint source_;
};

class OpenAlBackend : public Backend {
 public:
  explicit OpenAlBackend(std::shared_ptr<AlDevice> device) : device_(std::move(device)) {}
  ~OpenAlBackend() override { channels_.clear(); }

  std::string Name() const override { return "openal"; }
  std::string DeviceName() const override {
    const ALCchar* name = nullptr;
    if (alcIsExtensionPresent(device_->device, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE)
      name = alcGetString(device_->device, ALC_ALL_DEVICES_SPECIFIER);
    if (!name) name = alcGetString(device_->device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
  }

  SoundRef CreateSound(const std::string& name, Pcm pcm) override {
    if (pcm.samples.empty()) return nullptr;
    const int padFrames = device_->scheduler ? device_->scheduler->PadMs() * pcm.rate / 1000 : 0;
    pcm.samples.insert(pcm.samples.begin(),
                       static_cast<std::size_t>(padFrames) * static_cast<std::size_t>(pcm.channels), std::int16_t{0});
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    const ALenum format = pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, format, pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size() * sizeof(std::int16_t)),
                 pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return nullptr;
    }
    // The sound reports its own length; OpenAL keeps the padded copy.
    pcm.samples.erase(pcm.samples.begin(), pcm.samples.begin() + static_cast<std::ptrdiff_t>(padFrames) * pcm.channels);
    return std::make_shared<AlSound>(name, pcm, device_, buffer, padFrames);
  }

  ChannelRef Cue(const SoundRef& sound) override {
    Reclaim();
    const auto* al = dynamic_cast<const AlSound*>(sound.get());
    ALuint source = 0;
    if (al) {
      alGetError();
      alGenSources(1, &source);
      if (alGetError() != AL_NO_ERROR) {
        source = 0;  // out of sources: this note stays silent
        ++failedCues_;
      } else {
        // Not placed in space: the sample plays as recorded.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(al->Buffer()));
        if (alGetError() != AL_NO_ERROR) {
          alDeleteSources(1, &source);
          source = 0;
          ++failedCues_;
        }
      }
    }
    auto channel = std::make_shared<AlChannel>(nextId_++, device_, al ? sound : nullptr, source);
    channels_.push_back(channel);
    return channel;
  }

  int LiveChannels() override {
    Reclaim();
    return static_cast<int>(channels_.size());
  }

  int FailedCues() const override { return failedCues_; }
  bool Paused() const override { return device_->paused; }

  // OpenAL Soft marks a device disconnected when its sound server goes or
  // the device is removed (ALC_EXT_disconnect); a device without that
  // extension is never seen lost.
  bool Lost() const override {
    if (!device_->canDisconnect) return false;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device_->device, ALC_CONNECTED, 1, &connected);
    return connected == ALC_FALSE;
  }

  void Poll() override {
    if (device_->paused) return;
    if (device_->scheduler) device_->scheduler->Observe();
    PauseWhenQuiet();
  }

 private:
  // A second after the last note ended (its sound has left the mixer's
  // buffers long since), the device pauses until the next note.
  void PauseWhenQuiet() {
    constexpr std::int64_t kQuietBeforePauseMs = 1000;
    AlDevice& d = *device_;
    if (!d.pause || !d.resume) return;
    Reclaim();
    const std::int64_t now = sys::Millis();
    if (std::any_of(channels_.begin(), channels_.end(), [](const auto& c) { return c->Playing(); })) {
      d.quietSince = -1;
      return;
    }
    if (d.quietSince < 0) {
      d.quietSince = now;
      return;
    }
    if (now - d.quietSince < kQuietBeforePauseMs) return;
    d.pause(d.device);
    d.paused = true;
    sys::Trace("audio: device paused while quiet");
  }

  // Sources that finished (or were never started) and that nobody can
  // resume any more go back to OpenAL.
  void Reclaim() {
    std::erase_if(channels_, [](const std::shared_ptr<AlChannel>& c) { return c.use_count() == 1 && !c->Playing(); });
  }

  std::shared_ptr<AlDevice> device_;
  std::vector<std::shared_ptr<AlChannel>> channels_;
  int nextId_ = 1;
  int failedCues_ = 0;
};

std::vector<std::string> SplitDeviceList(const ALCchar* list) {
  std::vector<std::string> names;
  while (list && *list) {
    names.emplace_back(list);
    list += std::strlen(list) + 1;
  }
  return names;
}

}  // namespace

std::unique_ptr<Backend> OpenOpenAlBackend(const std::string& deviceName) {
  auto device = std::make_shared<AlDevice>();
  device->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (!device->device) return nullptr;
  device->context = alcCreateContext(device->device, nullptr);
  if (!device->context || alcMakeContextCurrent(device->context) != ALC_TRUE) return nullptr;
  alListenerf(AL_GAIN, kOutputGain);
  device->canDisconnect = alcIsExtensionPresent(device->device, "ALC_EXT_disconnect") == ALC_TRUE;
  ALCint refresh = 0;
  alcGetIntegerv(device->device, ALC_REFRESH, 1, &refresh);
  const int periodMs = refresh > 0 ? (1000 + refresh - 1) / refresh : 50;
  device->scheduler = std::make_unique<StartScheduler>(device->device, std::min(periodMs, 100));
  // A wave file writer is never paused: its file is a recording of real
  // time, and OpenAL Soft's writer resumes by writing over its own header.
  // (OpenAL Soft 1.19 names an open device only in its full name; its short
  // name is the library's.)
  bool fileWriter = false;
  for (const ALCenum which : {ALC_ALL_DEVICES_SPECIFIER, ALC_DEVICE_SPECIFIER}) {
    const ALCchar* name = alcGetString(device->device, which);
    if (name && std::strstr(name, "Wave File Writer") != nullptr) fileWriter = true;
  }
  if (!fileWriter && alcIsExtensionPresent(device->device, "ALC_SOFT_pause_device") == ALC_TRUE) {
    device->pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device->device, "alcDevicePauseSOFT"));
    device->resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device->device, "alcDeviceResumeSOFT"));
  }
  return std::make_unique<OpenAlBackend>(std::move(device));
}

std::vector<std::string> OpenAlDeviceNames() {
  if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE)
    return SplitDeviceList(alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER));
  return SplitDeviceList(alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
}

std::vector<std::string> OpenAlCaptureDeviceNames() {
  return SplitDeviceList(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER));
}

}  // namespace zelvio::audio
