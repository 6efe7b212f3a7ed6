#include "config/file_notices.h"

#include <deque>
#include <set>
#include <utility>

#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

struct FileNoticeState {
  std::deque<std::string> Pending;
  std::set<std::string> Said;
};
FileNoticeState& Notices() { return sys::Context().Get<FileNoticeState>(); }

}  // namespace

void ReportFileProblem(const std::string& templ, const std::string& path) {
  std::string text = templ + " " + path;
  sys::Trace("files: " + text);
  FileNoticeState& n = Notices();
  if (!n.Said.insert(text).second) return;
  n.Pending.push_back(std::move(text));
}

std::optional<std::string> TakeFileProblem() {
  FileNoticeState& n = Notices();
  if (n.Pending.empty()) return std::nullopt;
  std::string text = std::move(n.Pending.front());
  n.Pending.pop_front();
  return text;
}

WriteGuard::WriteGuard(const std::string& path) : lock_(path) {
  if (lock_.Result() == streams::FolderLockResult::Failed) ReportFileProblem("{{FolderNotLocked}}", lock_.Folder());
}

}  // namespace zelvio
