// Key events from bytes: ordinary keys, Enter, and the escape sequences of
// the arrow, editing and function keys as extended keys.
#include "platform/terminal/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "shared/run_time_error.h"

namespace frame::platform {

namespace {
constexpr int kSequenceWaitMs = 50;

// The extended key of a CSI sequence "ESC [ parameters final".
int CsiKey(int firstParameter, char final) {
  switch (final) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': return key::kF1;
    case 'Q': return key::kF1 + 1;
    case 'R': return key::kF1 + 2;
    case 'S': return key::kF1 + 3;
    case '~': break;
    default: return key::kUnknown;
  }
  switch (firstParameter) {
    case 1:
    case 7: return key::kHome;
    case 2: return key::kInsert;
    case 3: return key::kDelete;
    case 4:
    case 8: return key::kEnd;
    case 5: return key::kPageUp;
    case 6: return key::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return key::kF1 + firstParameter - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return key::kF1 + 5 + firstParameter - 17;
    case 23: return key::kF11;
    case 24: return key::kF12;
  }
  return key::kUnknown;
}

// The rest of a sequence after "ESC [": parameter and intermediate bytes,
// then one final byte.
KeyEvent ReadCsi(KeyBytes& bytes) {
  int first = 0;
  bool inFirst = true;
  for (;;) {
    const int b = bytes.next(kSequenceWaitMs);
    if (b < 0) return KeyEvent::Extended(key::kUnknown);
    if (b >= '0' && b <= '9') {
      if (inFirst && first < 1000) first = first * 10 + (b - '0');
    } else if (b == ';') {
      inFirst = false;
    } else if (b >= 0x20 && b <= 0x3F) {
      // other parameter and intermediate bytes
    } else if (b >= 0x40 && b <= 0x7E) {
      return KeyEvent::Extended(CsiKey(first, static_cast<char>(b)));
    } else {
      bytes.putBack(b);
      return KeyEvent::Extended(key::kUnknown);
    }
  }
}
}  // namespace

int KeyNumericValue(const KeyEvent& key) {
  if (key.text.empty()) return 0;
  const char c = key.text[0];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

KeyEvent DecodeKey(KeyBytes& bytes) {
  const int b = bytes.next(-1);
  if (b == KeyBytes::kEnd || b == KeyBytes::kNone) return {};
  if (b == 127) return KeyEvent::Ordinary(key::kBackspace);
  if (b >= 0xC0) {
    // The rest of a UTF-8 character is part of the same key.
    for (int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1; more > 0; --more) {
      const int c = bytes.next(kSequenceWaitMs);
      if (c < 0) break;
      if ((c & 0xC0) != 0x80) {
        bytes.putBack(c);
        break;
      }
    }
    return KeyEvent::Ordinary(static_cast<char>(b));
  }
  if (b != key::kEscape) return KeyEvent::Ordinary(static_cast<char>(b));
  const int second = bytes.next(kSequenceWaitMs);
  if (second < 0) return KeyEvent::Ordinary(key::kEscape);
  if (second == '[') return ReadCsi(bytes);
  if (second == 'O') {
    const int final = bytes.next(kSequenceWaitMs);
    if (final < 0) return KeyEvent::Extended(key::kUnknown);
    return KeyEvent::Extended(CsiKey(0, static_cast<char>(final)));
  }
  // Escape followed by another key: the Escape key, then that key.
  bytes.putBack(second);
  return KeyEvent::Ordinary(key::kEscape);
}

int Keyboard::next(int waitMs) {
  if (pending_ != kNone) {
    const int b = pending_;
    pending_ = kNone;
    return b;
  }
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return kNone;
    unsigned char byte;
    const ssize_t got = ::read(fd_, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return kEnd;
    return byte;
  }
}

KeyEvent Keyboard::readKey() {
  KeyEvent key = DecodeKey(*this);
  if (key.text.empty()) throw RunTimeError(frame::code::kEndOfFile, Statement::Read, "CON");
  return key;
}

void Keyboard::discardTyped() {
  pending_ = kNone;
  if (::isatty(fd_)) ::tcflush(fd_, TCIFLUSH);
  // What a redirected input holds is not typed ahead: it stays.
}

}  // namespace frame::platform
