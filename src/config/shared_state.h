// Program-wide state that every subsystem reads: modes, display flags, mouse
// input, layout, the message box and the loaded canvas resources.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"

namespace zelvio {

struct ShellState {
  // Modes and display.
  int Theme = 0;  // 0 none, 1 intervals, 2 chords, 3 melody
  int AdjustMode = 0;
  int ListeningMode = 0;
  int ShowButtons = 0;
  int AnswerButtonsOn = 0;
  int ThirdFlag = 0;  // set by SetDisplay, read by nothing
  int ShowInstrument = 0;
  int ShowStaff = 0;
  int InstrumentChoice = 0;
  // Input.
  int MouseX = 0, MouseY = 0, MouseLeft = 0, MouseRight = 0, ClickState = 0;
  // A press on the main canvas that no frame has seen yet: a release
  // before the next tick must not lose it.
  bool PressUnseenByFrame = false;
  // Layout.
  int PanelX = 650;
  int RightColumnX = 800;
  int LayoutLift = 0;      // how far the lower canvas items move up on a low window
  bool LayingOut = false;  // LayoutWindow is running: a resize it causes is its own
  std::int64_t MidiPollTime = 0;
  // Message box.
  std::string MessageText, MessageShown, MessageOld;
  // Shown in place of the prompt to choose a theme until the next menu
  // command: what a command without a theme has to tell.
  std::string Notice;
  std::int64_t MessageFadeUntil = 0;
  int MessageX = 50, MessageY = 280;
  // Scoring and feedback.
  int RightCount = 0, WrongCount = 0, Credits = 0, PendingCredits = 0;
  int QuestionValue = 0;
  std::int64_t PracticeEnd = 0;
  int Probability = 0, Possibilities = 0;
  int SmileyState = 0;
  std::int64_t SmileyUntil = 0;
  std::string LessonHint;
  // Windows.
  gui::Gadget MainWindow = gui::kNone;
  gui::Gadget MainCanvas = gui::kNone;
  std::array<gui::Gadget, 70> Menus{};
  // Start-up runs once.
  bool Started = false;
};
ShellState& Shell();

// The loaded lesson (filled by the lesson loaders) and the allowed answers.
struct LessonState {
  int CurrentLesson = 0;
  std::string LessonButtons;                        // "Taster" as read, "|"-separated answer-button ids
  std::array<std::array<int, 12>, 5> ScaleTable{};  // rows 1-3: Scala1-3 pitch-class flags
  std::string Scale3Text;
  int PlayDirection = 0;  // 0 up, 1 down, 2 simultaneous, 3 up-and-down, 4 random
  int MelodyLength = 3;
  int SpeedFactor = 1;
  int Shuffle = 0;
  int KeyNote = 0;                    // pitch class 0-11 added to every generated note
  std::array<int, 20> AllowedMask{};  // interval 0-12 or chord slot 0-16 allowed
};
LessonState& Lesson();

// The current question.
struct QuestionState {
  int QuestionNote1 = 0, QuestionNote2 = 0, QuestionNote3 = 0, QuestionNote4 = 0;
  std::array<int, 19> MelodyNotes{};
  int QuestionDirection = 0;  // 0 up, 1 down, 2 together
  int NoteGap = 0;            // ms between the notes' start times
};
QuestionState& Question();

// Notes the student entered on an instrument or the staff.
struct EntryState {
  std::array<int, 19> Marks{};  // 0: reference note; 1..MarkLimit: the student's marks; 0 = free
  int MarkLimit = 0;
  std::array<int, 19> Entered{};  // handed to the staff and the answer checks
  int PressedNote = -1;
  int CurrentNote = 0;  // column being entered on the staff
};
EntryState& Entry();

// Images and fonts loaded at start-up; they live until the process ends.
struct ResourceState {
  std::shared_ptr<draw::Image> ButtonImage, ButtonHighImage, PianoChoiceImage, ScaleChoiceImage, SmallButtonImage;
  std::shared_ptr<draw::Image> ShadowImage;
  std::array<std::shared_ptr<draw::Image>, 9> Smileys;
  std::shared_ptr<draw::ImageFont> MessageFont, LabelFont, ButtonFont, DigitFont;
};
ResourceState& Resources();

// The drawing context of the canvases; its state carries over between frames.
draw::Canvas2D& Painter();

// Puts the shell's state back to its start (ResetProgramState resets all).
void ResetSharedState();

// What QuitProgram does at its end; the program ends the process, tests record it.
void SetQuitAction(std::function<void()> action);
void RunQuitAction();

// Sets the display flags; a negative argument leaves that flag unchanged.
void SetDisplay(int buttons, int answerButtons, int third, int instrument, int staff);

}  // namespace zelvio
