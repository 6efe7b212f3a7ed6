// SPDX-License-Identifier: GPL-3.0-or-later
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/capture.h"
#include "platform/audio/openal_backend.h"

namespace zelvio::audio {
namespace {

// The device's ring holds half a second; the worker empties it every few
// milliseconds in blocks of at least a detector hop's size.
constexpr double kRingSeconds = 0.5;
// The worker reads nothing until at least this many samples are buffered, so each call to the
// consumer gets 128 samples or more.
constexpr int kMinBlock = 128;
// While fewer than kMinBlock samples wait, the worker sleeps this long before asking again.
constexpr auto kPollEvery = std::chrono::milliseconds(4);

// Owns one open capture device from construction to destruction; a worker thread drains it and
// hands float blocks to the consumer on that thread.
class OpenAlCapture : public CaptureStream {
 public:
  OpenAlCapture(ALCdevice* device, int rate, Consumer consumer)
      : device_(device), rate_(rate), consumer_(std::move(consumer)) {
    const ALCchar* name = alcGetString(device_, ALC_CAPTURE_DEVICE_SPECIFIER);
    name_ = name ? name : "";
    canDisconnect_ = alcIsExtensionPresent(device_, "ALC_EXT_disconnect") == ALC_TRUE;
    // Capture starts before the worker exists, so the worker's first poll already sees a running
    // device.
    alcCaptureStart(device_);
    worker_ = std::thread([this] { Run(); });
  }
  // Setting stop_ and joining first ensures the worker no longer calls into the device when it is
  // stopped and closed.
  ~OpenAlCapture() override {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
    alcCaptureStop(device_);
    alcCaptureCloseDevice(device_);
  }
  OpenAlCapture(const OpenAlCapture&) = delete;
  OpenAlCapture& operator=(const OpenAlCapture&) = delete;

  std::string DeviceName() const override { return name_; }
  int Rate() const override { return rate_; }
  bool Lost() const override { return lost_; }

 private:
  void Run() {
    std::vector<std::int16_t> pcm;
    std::vector<float> block;
    while (!stop_) {
      // Once lost_ is set it is not checked again; the loop keeps polling until stop_.
      if (canDisconnect_ && !lost_) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
        // Its sound server stopped or the device was removed: nothing more comes.
        lost_ = connected == ALC_FALSE;
      }
      ALCint available = 0;
      alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &available);
      if (available < kMinBlock) {
        std::this_thread::sleep_for(kPollEvery);
        continue;
      }
      // Every buffered sample is taken in one read; the device was opened as mono 16-bit, so one
      // int16 per sample.
      pcm.resize(static_cast<std::size_t>(available));
      alcCaptureSamples(device_, pcm.data(), available);
      block.resize(pcm.size());
      // Dividing by 32768 maps -32768..32767 to -1.0 up to just under 1.0.
      for (std::size_t i = 0; i < pcm.size(); ++i) block[i] = static_cast<float>(pcm[i]) / 32768.0f;
      // The same block vector is reused on the next pass, so the pointer is only good for this
      // call.
      consumer_(block.data(), block.size());
    }
  }

  ALCdevice* device_;
  int rate_;
  Consumer consumer_;
  std::string name_;
  bool canDisconnect_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> lost_{false};
  std::thread worker_;
};

std::unique_ptr<CaptureStream> OpenOpenAlCapture(const std::string& name, int rate, CaptureStream::Consumer consumer) {
  // The ring is half a second of samples: at 48000 Hz that is 24000.
  const auto ring = static_cast<ALCsizei>(kRingSeconds * rate);
  ALCdevice* device =
      alcCaptureOpenDevice(name.empty() ? nullptr : name.c_str(), static_cast<ALCuint>(rate), AL_FORMAT_MONO16, ring);
  if (!device) return nullptr;
  return std::make_unique<OpenAlCapture>(device, rate, std::move(consumer));
}

std::mutex& SystemLock() {
  static std::mutex m;
  return m;
}
// Read and written only under SystemLock.
std::shared_ptr<CaptureSystem>& Installed() {
  static std::shared_ptr<CaptureSystem> system;
  return system;
}
// Returns a copy of the shared pointer, so the caller keeps the system alive even if
// SetCaptureSystem replaces it meanwhile.
std::shared_ptr<CaptureSystem> InstalledSystem() {
  std::lock_guard<std::mutex> lock(SystemLock());
  return Installed();
}

}  // namespace

// An installed system takes the place of OpenAL entirely.
std::vector<std::string> CaptureDevices() {
  if (const auto system = InstalledSystem()) return system->Devices();
  return OpenAlCaptureDeviceNames();
}

std::unique_ptr<CaptureStream> OpenCapture(const std::string& name, int rate, CaptureStream::Consumer consumer) {
  if (const auto system = InstalledSystem()) return system->Open(name, rate, std::move(consumer));
  return OpenOpenAlCapture(name, rate, std::move(consumer));
}

// Installing null returns CaptureDevices and OpenCapture to OpenAL.
void SetCaptureSystem(std::shared_ptr<CaptureSystem> system) {
  std::lock_guard<std::mutex> lock(SystemLock());
  Installed() = std::move(system);
}

}  // namespace zelvio::audio
