// SPDX-License-Identifier: GPL-3.0-or-later
// Recording from a capture device (a microphone, a line input): mono
// samples handed block by block to a consumer on a worker thread of the
// stream's own, from the moment the stream opens until it is destroyed.
//
// The OpenAL capture API serves it; tests install an opener of their own.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvio::audio {

class CaptureStream {
 public:
  // Called on the worker thread with each block read (mono, -1..1).
  using Consumer = std::function<void(const float* samples, std::size_t count)>;
  virtual ~CaptureStream() = default;  // stops the worker; the consumer is not called afterwards
  // The device it records from, as the system names it.
  virtual std::string DeviceName() const = 0;
  virtual int Rate() const = 0;
  // Whether the device has gone (its sound server stopped, it was unplugged):
  // nothing more will be recorded, and it never comes back by itself.
  virtual bool Lost() const { return false; }
};

// Opens the named capture device (the system's default one when the name is
// empty) at the given rate and starts recording; null when no such device
// opens. The names come from CaptureDevices().
std::unique_ptr<CaptureStream> OpenCapture(const std::string& name, int rate, CaptureStream::Consumer consumer);

// The capture devices the system offers (no device needs to be open).
std::vector<std::string> CaptureDevices();

// What lists and opens capture devices: OpenAL, unless a test installs
// devices of its own.
class CaptureSystem {
 public:
  virtual ~CaptureSystem() = default;
  virtual std::vector<std::string> Devices() = 0;
  virtual std::unique_ptr<CaptureStream> Open(const std::string& name, int rate, CaptureStream::Consumer consumer) = 0;
};
// Installs a capture system; null restores OpenAL's.
void SetCaptureSystem(std::shared_ptr<CaptureSystem> system);

}  // namespace zelvio::audio
