// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/entry_state.h"

#include "platform/system/context.h"

namespace zelvio {
namespace {

// Stands in when no exercise runs: reference note, key and question notes are all 0, a melody has
// 3 notes and there are no answer notes.
class NoEntryTask final : public EntryTask {
 public:
  EntryKind Kind() const override { return EntryKind::None; }
  int ReferenceNote() const override { return 0; }
  std::array<int, 4> QuestionNotes() const override { return {}; }
  int KeyNote() const override { return 0; }
  int MelodyLength() const override { return 3; }
};

}  // namespace

EntryState& Entry() { return sys::Context().Get<EntryState>(); }

const EntryTask& CurrentTask() {
  // A function-local static, so the returned reference stays valid throughout.
  static const NoEntryTask none;
  const EntryTask* task = Entry().Task;
  return task ? *task : none;
}

}  // namespace zelvio
