// SPDX-License-Identifier: GPL-3.0-or-later
// A capture device for the tests of the audio input: installed in place of
// OpenAL's, it lists the devices a test gives and hands what the test plays
// into it to the open stream's consumer, on the test's own thread.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/capture.h"

namespace zelvio::testing {

class FakeCapture : public audio::CaptureSystem, public std::enable_shared_from_this<FakeCapture> {
 public:
  std::vector<std::string> devices = {"Test Microphone", "Line In"};
  std::vector<std::string> opened;  // the names asked for, in order
  bool refuse = false;              // listed, but busy: nothing opens
  bool lost = false;                // the open stream's device has gone (its sound server stopped)

  std::vector<std::string> Devices() override { return devices; }
  std::unique_ptr<audio::CaptureStream> Open(const std::string& name, int rate,
                                             audio::CaptureStream::Consumer consumer) override {
    opened.push_back(name);
    if (devices.empty() || refuse) return nullptr;
    if (!name.empty() && std::find(devices.begin(), devices.end(), name) == devices.end()) return nullptr;
    consumer_ = std::move(consumer);
    rate_ = rate;
    ++open_;
    return std::make_unique<Stream>(shared_from_this(), name.empty() ? devices.front() : name, rate);
  }

  bool IsOpen() const { return open_ > 0; }
  int Rate() const { return rate_; }
  // Plays samples into the open stream, in blocks as a device delivers them.
  void Play(const std::vector<float>& samples, std::size_t block = 441) {
    for (std::size_t at = 0; at < samples.size() && consumer_; at += block)
      consumer_(samples.data() + at, std::min(block, samples.size() - at));
  }
  void Silence(double seconds) { Play(std::vector<float>(static_cast<std::size_t>(seconds * rate_), 0.0f)); }

 private:
  class Stream : public audio::CaptureStream {
   public:
    Stream(std::shared_ptr<FakeCapture> owner, std::string name, int rate)
        : owner_(std::move(owner)), name_(std::move(name)), rate_(rate) {}
    ~Stream() override {
      if (--owner_->open_ == 0) owner_->consumer_ = nullptr;
    }
    std::string DeviceName() const override { return name_; }
    int Rate() const override { return rate_; }
    bool Lost() const override { return owner_->lost; }

   private:
    std::shared_ptr<FakeCapture> owner_;
    std::string name_;
    int rate_;
  };

  audio::CaptureStream::Consumer consumer_;
  int rate_ = 44100;
  int open_ = 0;
};

// Installs a fake capture system for the life of the object.
class CaptureScope {
 public:
  CaptureScope() : fake_(std::make_shared<FakeCapture>()) { audio::SetCaptureSystem(fake_); }
  ~CaptureScope() { audio::SetCaptureSystem(nullptr); }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
  FakeCapture& operator*() { return *fake_; }
  FakeCapture* operator->() { return fake_.get(); }

 private:
  std::shared_ptr<FakeCapture> fake_;
};

}  // namespace zelvio::testing
