#pragma once
// Asking the player for a line of text or a file. A screen asks under a request id of its
// own choosing; the answer lands in a process-wide slot that the screens poll once per
// frame, and a screen that takes an answer that is not its own gives it back.
//
// A text request puts up the engine's text-input dialog, which the scene stack feeds and
// draws over the top scene; a file request runs the desktop's open-file dialog (zenity,
// else kdialog) on the blocking pool, so frames keep coming while it is open.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/file_slot.h"
#include "ui/buttons.h"
#include "ui/ui.h"
#include "support/error.h"

namespace engine {
class TimeManager;
}

namespace ui {

enum class InputKind : std::uint8_t {
  Plain = 0,
  // A password: the dialog shows one "*" per character.
  Masked = 1,
  // Descriptions and comments; shown like plain text.
  Long = 2,
};

// A text request. Labels left out take the scene catalog's texts, looked up when the
// request is made.
struct InputRequest {
  std::string text{};  // the initial content
  std::optional<std::string> title{};
  std::optional<std::string> message{};
  std::optional<std::string> cancel{};
  std::optional<std::string> confirm{};
  InputKind kind = InputKind::Plain;
};

using InputAnswer = std::pair<std::string, std::string>;

// Arms the input slot for `id` (an unread answer to an older request is lost), empties
// the cancelled-input slot and shows the text-input dialog, replacing one already up.
// Window thread.
void request_input(std::string_view id, InputRequest params);
// (id, text) when the slot holds both: the text is taken out, the id stays. Otherwise
// nothing, and the slot is left as it was, except that a text without an id is dropped.
std::optional<InputAnswer> take_input();
// Puts a pair back, replacing what the slot holds.
void return_input(std::string id, std::string text);
// The id of the last cancelled text request, taken out.
std::optional<std::string> take_input_cancel();

// Arms the file slot for `id` and starts the open-file dialog on the blocking pool of the
// current runtime; returns at once. The chosen path arrives in the file slot under `id`
// (`take_file`); a cancelled dialog leaves no path. A later request supersedes an earlier
// one still open: the earlier dialog's answer is dropped. A failure to run either dialog
// program is shown with `show_error` in the next frame's `input_dialog_keys`.
void request_file(std::string id);

// What a dialog program left: its standard output, at most `kMaxDialogOutput` bytes of
// it, and its exit status (-1 when a signal ended it).
struct DialogRun {
  std::string output;
  int status = 0;
};
inline constexpr std::size_t kMaxDialogOutput = 64 * 1024;

// Runs argv[0], looked up on PATH, with the rest as its arguments, and waits for it.
// A program that is not found fails with kind NotFound.
using ProgramRunner = std::function<support::Result<DialogRun>(const std::vector<std::string>& argv)>;
support::Result<DialogRun> run_program(const std::vector<std::string>& argv);
// Replaces the runner of the file dialog (the real one when empty); for tests.
void set_program_runner_for_tests(ProgramRunner runner);

// The file dialog's runner now in force (the test's, else run_program).
ProgramRunner program_runner();
// Runs the first of the dialog programs that is installed, through `runner`, and reads its answer with read_file_dialog_output; blocks until it closes, so it
// belongs on the blocking pool. None installed fails (NotFound) naming them all. The open
// dialog of request_file and the export target's save dialog go through it.
support::Result<std::optional<std::string>> run_first_dialog(
    const ProgramRunner& runner, const std::vector<std::vector<std::string>>& dialogs);

// The answer in a dialog program's run: the path on exit status 0 (its one trailing
// newline trimmed; bytes that are not UTF-8 replaced), nothing on 1 (cancelled) or for an
// empty path; any other status fails.
support::Result<std::optional<std::string>> read_file_dialog_output(std::string_view output, int status);

// The text-input dialog of the window thread.
struct InputDialog {
  ui::ShadowButton confirm_button;
  ui::ShadowButton cancel_button;
  std::string id;
  std::string text;
  std::string title;
  std::string message;
  std::string confirm_label;
  std::string cancel_label;
  ui::Rect panel{};  // as last drawn; all zero before
  bool masked = false;

  // What the text box shows, before the caret: the text, or one "*" per character.
  std::string shown_text() const;
};

// The dialog now up on this thread, or null.
InputDialog* current_input_dialog();

// ---- For the scene stack, in this order each frame ----------------------------------
// The keyboard: this frame's characters in typing order (control characters skipped),
// then Backspace (the last character), Delete (all of it), Enter (confirm) or else Escape
// (cancel). Also reports a file request that failed off the window thread.
void input_dialog_keys();
// Feeds a touch at time t; true when the dialog consumed it.
bool input_dialog_touch(const ui::Touch& touch, float t);
void render_input_dialog(const engine::TimeManager& clock, ui::Ui& ui);
// The same at a time t in seconds.
void render_input_dialog_at(float t, ui::Ui& ui);

// ---- For tests ----------------------------------------------------------------------
// Empties the three slots and closes the dialog of the calling thread.
void reset_requests_for_tests();

}  // namespace ui
