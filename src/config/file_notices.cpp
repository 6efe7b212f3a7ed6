// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/file_notices.h"

#include <deque>
#include <set>
#include <utility>

#include "config/localisation.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

struct FileProblem {
  std::string Template, Path;
};
struct FileNoticeState {
  std::deque<FileProblem> Pending;
  std::set<std::string> Said;
};
FileNoticeState& Notices() { return sys::Context().Get<FileNoticeState>(); }

}  // namespace

void ReportFileProblem(const std::string& templ, const std::string& path) {
  sys::Trace("files: " + templ + " " + path);
  FileNoticeState& n = Notices();
  // Template and path joined by a line break form the once-per-run key; a repeat is traced but not
  // queued.
  if (!n.Said.insert(templ + "\n" + path).second) return;
  n.Pending.push_back({templ, path});
}

std::optional<std::string> TakeFileProblem() {
  FileNoticeState& n = Notices();
  if (n.Pending.empty()) return std::nullopt;
  const FileProblem problem = std::move(n.Pending.front());
  n.Pending.pop_front();
  std::string text = LocalizeString(problem.Template);
  const size_t at = text.find("%s");
  if (at != std::string::npos) {
    const std::string& path = problem.Path;
    // The shown name is the last path part without trailing slashes: "/data/lessons/" gives
    // "lessons"; with no slash, rfind yields npos and npos + 1 wraps to 0, so the whole path
    // remains; an all-slash path stays as is.
    const size_t end = path.find_last_not_of('/');
    const size_t slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
    const std::string name = end == std::string::npos ? path : path.substr(slash + 1, end - slash);
    // Only the first "%s" is replaced; a template without one is shown unchanged.
    text.replace(at, 2, name);
  }
  return text;
}

WriteGuard::WriteGuard(const std::string& path) : lock_(path) {
  // Only a failed lock is reported, once per folder for the run.
  if (lock_.Result() == streams::FolderLockResult::Failed) ReportFileProblem("{{FolderNotLocked}}", lock_.Folder());
}

}  // namespace zelvio
