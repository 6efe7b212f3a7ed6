// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/screen_state.h"

#include "config/paths.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio {

// Accessors hand out the shared per-context input, screen, display, resource and painter state,
// and the helpers below update or fill that state. TrackMouse and ReleaseMouse keep one canvas's
// held buttons and click latch in step, SetDisplay merges optional flags into the display state,
// and the loaders read a resource-prefixed archive entry and decode it, giving null with a trace
// line on failure.
InputState& Input() { return sys::Context().Get<InputState>(); }
ScreenState& Screen() { return sys::Context().Get<ScreenState>(); }
DisplayState& Display() { return sys::Context().Get<DisplayState>(); }
ResourceState& Resources() { return sys::Context().Get<ResourceState>(); }
draw::Canvas2D& Painter() { return sys::Context().Get<draw::Canvas2D>(); }

void TrackMouse(InputState& mouse, const gui::Event& e) {
  switch (e.kind) {
    case gui::EventKind::MouseDown:
      if (e.data == 1)
        mouse.MouseLeft = 1;
      else if (e.data == 2)
        mouse.MouseRight = 1;
      // The latch is armed only from 0, so a press while a click is pending (1) or taken (2) does
      // not re-arm it; a middle press leaves both buttons at 0 and arms nothing.
      if (mouse.MouseLeft + mouse.MouseRight > 0 && mouse.ClickState == 0) mouse.ClickState = 1;
      break;
    case gui::EventKind::MouseUp:
      if (e.data == 1)
        mouse.MouseLeft = 0;
      else if (e.data == 2)
        mouse.MouseRight = 0;
      // Any release, even of the other button, clears the latch.
      mouse.ClickState = 0;
      break;
    case gui::EventKind::MouseMove:
      mouse.MouseX = e.x;
      mouse.MouseY = e.y;
      break;
    default: break;
  }
}

void ReleaseMouse(InputState& mouse) {
  mouse.MouseLeft = mouse.MouseRight = 0;
  mouse.ClickState = 0;
}

void SetDisplay(const DisplayChange& change) {
  DisplayState& d = Display();
  // Each empty optional keeps its flag's current value through value_or.
  d.ShowButtons = change.buttons.value_or(d.ShowButtons);
  d.AnswerButtonsOn = change.answerButtons.value_or(d.AnswerButtonsOn);
  d.ShowInstrument = change.instrument.value_or(d.ShowInstrument);
  d.ShowStaff = change.staff.value_or(d.ShowStaff);
}

std::shared_ptr<draw::Image> LoadArchiveImage(const std::string& entry) {
  const auto bytes = streams::ReadBytes(Paths().ResourcePrefix + entry);
  // A failed read skips decoding and ends as null, the same as unreadable image data.
  auto img = bytes ? draw::Image::DecodePng(*bytes) : nullptr;
  if (!img) sys::Trace("resources: image " + entry + " is missing from the archive");
  return img;
}

std::shared_ptr<draw::ImageFont> LoadArchiveFont(const std::string& entry, int size, bool smooth) {
  const auto bytes = streams::ReadBytes(Paths().ResourcePrefix + entry);
  auto font = bytes ? draw::ImageFont::Load(*bytes, size, smooth) : nullptr;
  if (!font) sys::Trace("resources: font " + entry + " is missing from the archive");
  return font;
}

}  // namespace zelvio
