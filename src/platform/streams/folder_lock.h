// SPDX-License-Identifier: GPL-3.0-or-later
// The lock that keeps two copies of the program from writing the files of
// one folder at the same time. A writer holds it while it reads a file
// again, changes its own part and saves it, so that what another copy saved
// a moment before is kept rather than overwritten.
//
// It is an advisory lock (flock) on the file ".zelvio-lock" in the folder.
// Within one process the lock is taken once and counted, so a writer may
// call another writer while it holds it. Where the folder's file system
// cannot lock (some network file systems) or another copy holds it for too
// long, the lock waits at most kFolderLockWait and then gives up: the write
// goes ahead unguarded, and the caller may tell the user so.
#pragma once

#include <string>

namespace zelvio::streams {

inline constexpr int kFolderLockWaitMs = 1000;
inline constexpr const char* kFolderLockName = ".zelvio-lock";

enum class FolderLockResult {
  Held,      // held by this process (taken now or already)
  NoFolder,  // the lock file cannot be made there (no folder, read-only): nothing can be written anyway
  Failed,    // the file system refused the lock, or another copy held it past the wait
};

class FolderLock {
 public:
  // Takes the lock of the folder that holds path (a file's path), waiting at
  // most waitMs of real time.
  explicit FolderLock(const std::string& path, int waitMs = kFolderLockWaitMs);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  FolderLockResult Result() const { return result_; }
  // The folder whose lock this is, ending in "/".
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  FolderLockResult result_ = FolderLockResult::Failed;
};

}  // namespace zelvio::streams
