// Single key events from the keyboard, without echo: an ordinary key is one
// character (Enter is 13), an extended key is character 0 and the key's scan
// code (Up 72, Down 80), made from the terminal's escape sequences.
#pragma once

#include <string>

namespace frame::platform {

namespace key {
inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;
inline constexpr char kBackspace = 8;
// Scan codes of the extended keys.
inline constexpr int kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;
// An escape sequence the keyboard does not know.
inline constexpr int kUnknown = 0;
}  // namespace key

struct KeyEvent {
  std::string text;

  static KeyEvent Ordinary(char c) { return {std::string(1, c)}; }
  static KeyEvent Extended(int scanCode) { return {std::string{'\0', static_cast<char>(scanCode)}}; }
  bool isEnter() const { return text.size() == 1 && text[0] == key::kEnter; }
  bool isExtended(int scanCode) const {
    return text.size() == 2 && text[0] == '\0' && static_cast<unsigned char>(text[1]) == scanCode;
  }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The numeric value of a key's text: the digit of a digit key, 0 for every
// other key (extended keys included).
int KeyNumericValue(const KeyEvent& key);

// Where the keyboard's bytes come from.
class KeyBytes {
 public:
  static constexpr int kNone = -1;  // nothing came within the wait
  static constexpr int kEnd = -2;   // the input has ended
  virtual ~KeyBytes() = default;
  // The next byte; waits at most waitMs milliseconds (for ever when < 0).
  virtual int next(int waitMs) = 0;
  // Gives a byte back, to be the next one taken.
  virtual void putBack(int byte) = 0;
};

// Turns the bytes of one key press into its key event; an empty text at the
// end of the input. An Escape with nothing after it within 50 ms is the
// Escape key itself.
KeyEvent DecodeKey(KeyBytes& bytes);

// Where a screen takes its key events from: the keyboard of the terminal,
// or a window.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key event.
  virtual KeyEvent readKey() = 0;
  // Discards every key typed so far and not yet taken.
  virtual void discardTyped() = 0;
};

// The keyboard on a file descriptor (standard input in the programs). The
// terminal's single-key mode is set by platform/terminal.h.
class Keyboard : public KeyBytes, public KeySource {
 public:
  explicit Keyboard(int fd = 0) : fd_(fd) {}
  // Waits for the next key event. At the end of the input (a closed
  // terminal, the end of a redirected input) raises RunTimeError F6501 on
  // "CON": the read meets the end of its file.
  KeyEvent readKey() override;
  void discardTyped() override;

  int next(int waitMs) override;
  void putBack(int byte) override { pending_ = byte; }

 private:
  int fd_;
  int pending_ = kNone;
};

}  // namespace frame::platform
