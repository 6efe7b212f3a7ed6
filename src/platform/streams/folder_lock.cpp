// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streams/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "platform/system/context.h"

namespace zelvio::streams {
namespace {

// The locks this process holds, by folder: the descriptor and how many
// holders share it.
struct HeldLock {
  int Fd = -1;
  int Holders = 0;
};
struct FolderLockState {
  std::mutex Guard;
  std::map<std::string, HeldLock> Held;
  // A program state recreated while a writer held a lock must not keep it.
  ~FolderLockState() {
    for (auto& [folder, held] : Held)
      if (held.Fd >= 0) ::close(held.Fd);
  }
};
FolderLockState& Locks() { return sys::Context().Get<FolderLockState>(); }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

FolderLock::FolderLock(const std::string& path, int waitMs) : folder_(FolderOf(path)) {
  FolderLockState& locks = Locks();
  std::lock_guard<std::mutex> guard(locks.Guard);
  HeldLock& held = locks.Held[folder_];
  if (held.Holders > 0) {
    ++held.Holders;
    result_ = FolderLockResult::Held;
    return;
  }
  const std::string lockPath = folder_ + kFolderLockName;
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    locks.Held.erase(folder_);
    result_ = FolderLockResult::NoFolder;
    return;
  }
  // Real time, not the program's clock: this waits for another process.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      held.Fd = fd;
      held.Holders = 1;
      result_ = FolderLockResult::Held;
      return;
    }
    const int error = errno;
    if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(fd);
  locks.Held.erase(folder_);
  result_ = FolderLockResult::Failed;
}

FolderLock::~FolderLock() {
  if (result_ != FolderLockResult::Held) return;
  FolderLockState& locks = Locks();
  std::lock_guard<std::mutex> guard(locks.Guard);
  auto it = locks.Held.find(folder_);
  if (it == locks.Held.end() || --it->second.Holders > 0) return;
  // Closing the descriptor releases the lock.
  ::close(it->second.Fd);
  locks.Held.erase(it);
}

}  // namespace zelvio::streams
