/*
 * Holds the shell, lesson, question, entry and resource state and the drawing context as
 * function-local statics, each built on first use and shared by every caller. ResetSharedState
 * assigns each a fresh default object, so references taken earlier stay valid. The quit action
 * ends the process until SetQuitAction installs another.
 */
#include "config/shared_state.h"

#include "platform/system/system.h"

namespace zelvio {
namespace {
std::function<void()>& QuitAction() {
  static std::function<void()> action = [] { sys::EndProcess(0); };
  return action;
}
}  // namespace

ShellState& Shell() {
  static ShellState state;
  return state;
}

LessonState& Lesson() {
  static LessonState state;
  return state;
}

QuestionState& Question() {
  static QuestionState state;
  return state;
}

EntryState& Entry() {
  static EntryState state;
  return state;
}

ResourceState& Resources() {
  static ResourceState state;
  return state;
}

draw::Canvas2D& Painter() {
  static draw::Canvas2D painter;
  return painter;
}

void ResetSharedState() {
  Shell() = ShellState{};
  Lesson() = LessonState{};
  Question() = QuestionState{};
  Entry() = EntryState{};
  Resources() = ResourceState{};
  Painter() = draw::Canvas2D{};
}

void SetQuitAction(std::function<void()> action) { QuitAction() = std::move(action); }
void RunQuitAction() {
  // An empty function set by SetQuitAction makes quitting do nothing here.
  if (QuitAction()) QuitAction()();
}

void SetDisplay(int buttons, int answerButtons, int third, int instrument, int staff) {
  ShellState& s = Shell();
  if (buttons >= 0) s.ShowButtons = buttons;
  if (answerButtons >= 0) s.AnswerButtonsOn = answerButtons;
  if (third >= 0) s.ThirdFlag = third;
  if (instrument >= 0) s.ShowInstrument = instrument;
  if (staff >= 0) s.ShowStaff = staff;
}

}  // namespace zelvio
