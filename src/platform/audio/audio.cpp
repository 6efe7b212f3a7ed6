// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/audio.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio/openal_backend.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio::audio {
namespace {

struct LayerState {
  std::unique_ptr<Backend> chosen;  // what Initialise found, or the device switched to
  Backend* installed = nullptr;     // a test's backend, not owned
  // Used before Initialise and when it found no device.
  RecordingBackend silent{"silent", 4096};
  bool noDevice = false;           // Initialise found no device, and none was opened since
  BackendOpener opener = nullptr;  // a test's, or null for OpenAL
  std::string asked;               // the device last asked for ("" the default one)
  bool lost = false;               // the device was lost, and none was opened since
  std::int64_t nextReopen = 0;     // while lost: no device is opened before then
};

LayerState& Layer() { return sys::Context().Get<LayerState>(); }

RecordingBackend& SilentBackend() { return Layer().silent; }

// Decodes on up to this many threads; the samples of one instrument are
// independent, so they spread evenly.
constexpr unsigned kMaxDecodeThreads = 4;

std::unique_ptr<Backend> OpenBackend(const std::string& name) {
  const BackendOpener opener = Layer().opener;
  return opener ? opener(name) : OpenOpenAlBackend(name);
}

}  // namespace

bool Initialise() {
  LayerState& s = Layer();
  if (s.chosen) return s.chosen->Name() == "openal";
  s.chosen = OpenBackend("");
  s.noDevice = s.chosen == nullptr;
  return s.chosen != nullptr;
}

bool OutputMissing() {
  const LayerState& s = Layer();
  return (s.noDevice || s.lost) && !s.chosen && !s.installed;
}

DeviceChange CheckOutput(std::int64_t now) {
  LayerState& s = Layer();
  if (s.installed) return DeviceChange::None;
  if (!s.lost) {
    if (!s.chosen || !s.chosen->Lost()) return DeviceChange::None;
    sys::Trace("audio: output device lost (" + s.chosen->DeviceName() + ")");
    // Sounds and channels still held keep the lost device open until they go.
    s.chosen.reset();
    s.lost = true;
    s.nextReopen = now + kReopenEveryMs;
    return DeviceChange::Lost;
  }
  if (now < s.nextReopen) return DeviceChange::None;
  s.nextReopen = now + kReopenEveryMs;
  std::unique_ptr<Backend> opened = OpenBackend(s.asked);
  // The device asked for may be gone for good: the default one rather than none.
  if (!opened && !s.asked.empty()) opened = OpenBackend("");
  if (!opened) return DeviceChange::None;
  s.chosen = std::move(opened);
  s.lost = false;
  sys::Trace("audio: output device opened again (" + s.chosen->DeviceName() + ")");
  return DeviceChange::Back;
}

void SetBackendOpener(BackendOpener opener) { Layer().opener = opener; }

void Shutdown() {
  LayerState& s = Layer();
  s.chosen.reset();
  s.installed = nullptr;
}

void InstallBackend(Backend* backend) { Layer().installed = backend; }

Backend& CurrentBackend() {
  LayerState& s = Layer();
  if (s.installed) return *s.installed;
  if (s.chosen) return *s.chosen;
  return SilentBackend();
}

SoundRef LoadSound(const std::string& path) { return LoadSounds({path}).front(); }

std::vector<SoundRef> LoadSounds(const std::vector<std::string>& paths) {
  // The stream layer is read on this thread only; the workers decode each
  // entry as soon as it has been read, and this thread joins them once all
  // are read.
  const std::size_t n = paths.size();
  std::vector<std::optional<std::string>> bytes(n);
  std::vector<std::optional<Pcm>> decoded(n);
  std::mutex mutex;
  std::condition_variable readMore;
  std::size_t read = 0;  // entries read so far (guarded by mutex)
  std::size_t next = 0;  // next entry to decode (guarded by mutex)
  auto work = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex);
        readMore.wait(lock, [&] { return next < read || next >= n; });
        if (next >= n) return;
        i = next++;
      }
      if (bytes[i]) decoded[i] = DecodeOggVorbis(*bytes[i]);
    }
  };
  const unsigned threads = std::min<unsigned>({std::max(1u, std::thread::hardware_concurrency()), kMaxDecodeThreads,
                                               static_cast<unsigned>(std::max<std::size_t>(n, 1))});
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  for (std::size_t i = 0; i < n; ++i) {
    auto entry = streams::ReadBytes(paths[i]);
    {
      std::lock_guard lock(mutex);
      bytes[i] = std::move(entry);
      read = i + 1;
    }
    readMore.notify_one();
  }
  readMore.notify_all();
  work();
  for (std::thread& t : pool) t.join();

  std::vector<SoundRef> sounds(paths.size());
  Backend& backend = CurrentBackend();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!decoded[i]) continue;
    const std::size_t slash = paths[i].find_last_of('/');
    const std::string name = slash == std::string::npos ? paths[i] : paths[i].substr(slash + 1);
    sounds[i] = backend.CreateSound(name, std::move(*decoded[i]));
    decoded[i].reset();
  }
  return sounds;
}

ChannelRef CueSound(const SoundRef& sound) {
  if (!sound) return nullptr;
  return CurrentBackend().Cue(sound);
}

void SetChannelVolume(const ChannelRef& channel, float volume) {
  if (channel) channel->SetVolume(volume);
}

void ResumeChannel(const ChannelRef& channel) {
  if (channel) channel->Resume();
}

void ResumeChannelAt(const ChannelRef& channel, std::int64_t plannedMillis) {
  if (channel) channel->ResumeAt(plannedMillis);
}

void Poll() { CurrentBackend().Poll(); }

std::vector<std::string> OutputDevices() { return OpenAlDeviceNames(); }

bool SwitchOutputDevice(const std::string& name) {
  LayerState& s = Layer();
  // Opening the device in use again would cut what it plays (and start a
  // wave-file writer's file anew).
  if (s.chosen && name == s.chosen->DeviceName()) return true;
  std::unique_ptr<Backend> opened = OpenBackend(name);
  if (!opened) return false;
  s.chosen = std::move(opened);
  s.noDevice = false;
  s.lost = false;
  s.asked = name;
  return true;
}

std::string OutputDeviceName() {
  LayerState& s = Layer();
  return s.chosen ? s.chosen->DeviceName() : "";
}

}  // namespace zelvio::audio
