/*
 * Keeps the user informed while RecordFile::Lock retries a held lock: Lock calls TryAgain between
 * attempts and Granted once it succeeds. A wait lasts while shown_ is set, and both ways out clear
 * it, so one object can serve several waits.
 */
#include "store/busy_file_wait.h"

#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/dialogs.h"
#include "console/keys.h"

namespace merko {
namespace {

const std::string kBusy = "Aufgabendatei belegt, bitte warten ... (ESC bricht ab)";
const std::string kNothingChanged = "Aufgabendatei belegt, nichts geändert !"_cp437;

}  // namespace

BusyFileWait::Place BusyFileWait::Here() const {
  const ScreenModel& model = console_.Model();
  return {{model.WindowLeft(), model.WindowTop(), model.WindowRight(), model.WindowBottom()},
          console_.CursorColumn(),
          console_.CursorRow(),
          console_.Attribute()};
}

void BusyFileWait::Return(const Place& place) {
  // The window comes first because the cursor position counts within it.
  console_.SetWindow(place.Area);
  console_.MoveCursor(place.Column, place.Row);
  console_.SetAttribute(place.Attribute);
}

bool BusyFileWait::TryAgain() {
  if (!shown_) {
    const Place place = Here();
    ShowStatus(console_, kBusy);
    Return(place);
    shown_ = true;
    since_ = console_.Milliseconds();
    nextTry_ = since_;
  }
  // Counted from the last due time, not from now, so delays do not add up: tries fall due at 100,
  // 200, 300 ms.
  nextTry_ += kBusyRetryMs;
  bool escape = false;
  while (!escape && console_.Milliseconds() < nextTry_) {
    // Every other key is passed over, whole: nothing of it reaches the dialog after the wait.
    std::optional<Key> key =
        console_.ReadKeyWithin(static_cast<int>(nextTry_ - console_.Milliseconds()));
    escape = key && key->Code == keys::kEscape;
  }
  if (escape || console_.Milliseconds() - since_ >= kBusyLimitMs) {
    shown_ = false;
    ShowMessage(console_, kNothingChanged);
    return false;
  }
  return true;
}

void BusyFileWait::Granted() {
  // Without a busy line on show, the status line is left alone.
  if (!shown_) return;
  shown_ = false;
  const Place place = Here();
  console_.SetWindow(kStatusLineWindow);
  StatusColours(console_);
  console_.ClearWindow();
  Return(place);
}

}  // namespace merko
