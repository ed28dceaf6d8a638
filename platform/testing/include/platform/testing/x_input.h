#pragma once
// Other clients of the test X server, for display tests: one that plays a person's input
// (XTest), and one that reads the clipboard.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::testing {

// Plays pointer and key input on a connection of its own; each call reaches the server
// before it returns.
class XInput {
 public:
  XInput();
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;
  bool connected() const { return display_ != nullptr; }

  // Moves the pointer to (x, y) of the window (its native id) and gives it the focus.
  void point_into(std::uint64_t window, int x, int y);
  // Presses or releases a pointer button (1 is the primary one).
  void button(unsigned button, bool down);
  // Presses or releases the key of an X keysym (a lower-case letter is its own keysym).
  void key(unsigned long keysym, bool down);

 private:
  void* display_ = nullptr;
};

// Asks for CLIPBOARD as UTF-8 text, as another program would, and reads the answer when
// it comes.
class ClipboardReader {
 public:
  ClipboardReader();
  ~ClipboardReader();
  ClipboardReader(const ClipboardReader&) = delete;
  ClipboardReader& operator=(const ClipboardReader&) = delete;

  void ask();
  // The text once the owner has answered ("<refused>" when it refused); none before.
  std::optional<std::string> poll();

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long clipboard_ = 0, utf8_ = 0, property_ = 0;
};

}  // namespace platform::testing
