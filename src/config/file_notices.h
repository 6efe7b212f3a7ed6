// SPDX-License-Identifier: GPL-3.0-or-later
// Problems with the program's own files that the user must be told of: the
// writers below the screen note them here, and the main loop shows them in
// the message box. Each problem is said once per run.
#pragma once

#include <optional>
#include <string>

#include "platform/streams/folder_lock.h"

namespace zelvio {

// Notes a problem: a localisation template ("{{SettingsNotSaved}}") and the
// file or folder it concerns. The same problem is noted once per run; the
// trace gets the whole path.
void ReportFileProblem(const std::string& templ, const std::string& path);
// The oldest problem not shown yet, in the current language: "%s" in the
// template stands for the file's name (the message box is small, and the
// files are all in the data folder). Nothing when all were shown.
std::optional<std::string> TakeFileProblem();

// The lock of the folder a file is written in (streams::FolderLock), held
// for as long as this lives: take it before reading the file again for a
// change and keep it until the change is saved. When the lock cannot be had
// the write goes ahead, and the user is told that another copy of the
// program could overwrite it.
class WriteGuard {
 public:
  explicit WriteGuard(const std::string& path);

 private:
  streams::FolderLock lock_;
};

}  // namespace zelvio
