// The platform layer: code page 437 characters, text colours and cursor as
// escape sequences, key events from the terminal's bytes, the printer
// device's spool file, the start of the command interpreter.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "platform/terminal/command_launch.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/device_errors.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/printer_device.h"
#include "platform/terminal/text_screen.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/test_support.h"

namespace frame::platform {
namespace {

using test_support::FileBytes;
using test_support::ScratchDirectory;
using test_support::WriteFile;

// The C library's own converter of code page 437, as the other route.
std::string LibraryCp437ToUtf8(const std::string& bytes) {
  // iconv_open returns the value -1 cast to its handle type when it knows no such converter. The
  // empty result then tells the calling test to skip rather than fail.
  iconv_t cd = ::iconv_open("UTF-8", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = bytes;
  // UTF-8 needs at most four bytes for a character, so this buffer cannot run out: the 128 input
  // bytes get 512.
  std::string out(bytes.size() * 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t fromLeft = in.size(), toLeft = out.size();
  ::iconv(cd, &from, &fromLeft, &to, &toLeft);
  ::iconv_close(cd);
  // iconv has counted toLeft down by what it wrote, so the difference is the length of the
  // converted text.
  out.resize(out.size() - toLeft);
  return out;
}

TEST(Cp437, UpperHalfAgreesWithTheLibraryConverter) {
  std::string upper;
  for (int c = 128; c < 256; ++c) upper.push_back(static_cast<char>(c));
  const std::string expected = LibraryCp437ToUtf8(upper);
  if (expected.empty()) GTEST_SKIP() << "no IBM437 converter on this system";
  EXPECT_EQ(Cp437ToUtf8(upper), expected);
}

TEST(Cp437, TheMenuCharactersAndTheControlSymbols) {
  EXPECT_EQ(Cp437ToUnicode(219), U'\u2588');  // the full block of the menu background
  EXPECT_EQ(Cp437ToUnicode(237), U'\u03C6');  // the phi of the plot caption
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  // A control byte shows as its symbol and never reaches the terminal.
  EXPECT_EQ(Cp437ToUnicode(27), U'\u2190');
  EXPECT_EQ(Cp437ToUnicode(7), U'\u2022');
  EXPECT_EQ(Cp437ToUnicode(127), U'\u2302');
  // Just the escape byte is replaced, by a left arrow. The rest stays plain text, so the string no
  // longer clears a screen when printed.
  EXPECT_EQ(Cp437ToUtf8("\x1b[2J"), "\u2190[2J");
}

TEST(TextScreen, ColoursAsAnsiSequences) {
  struct Case {
    int foreground, background;
    const char* sequence;
  };
  // The two colour numberings swap the red and blue bits: blue is 1 here but 4 in the sequence,
  // and 4 becomes 1. Colours from 8 up use the bright ranges. For {9, 7}, 9 is 8 + 1, giving 90 +
  // 4 = 94, and background 7 gives 47. Background 15 gives 100 + 7 = 107. The leading 0 resets
  // earlier attributes.
  const Case cases[] = {
      {15, 1, "\x1b[0;97;44m"}, {9, 7, "\x1b[0;94;47m"}, {14, 7, "\x1b[0;93;47m"},  {1, 1, "\x1b[0;34;44m"},
      {2, 0, "\x1b[0;32;40m"},  {4, 6, "\x1b[0;31;43m"}, {3, 15, "\x1b[0;36;107m"}, {12, 5, "\x1b[0;91;45m"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourSequence(c.foreground, c.background), c.sequence);
}

TEST(TextScreen, DrawsCellsAtTheirPlaces) {
  std::ostringstream out;
  TextScreen screen(out);
  screen.colour(colour::kBlue, colour::kBlue);
  screen.locate(24, 79);
  // Two blocks from column 79 fill the row to column 80, the place where a terminal could wrap and
  // scroll.
  screen.write("\xDB\xDB");
  // With one argument just the foreground changes; the blue background set above must still hold
  // for "AB".
  screen.colour(colour::kBrightWhite);
  screen.locate(3, 10);
  screen.write("AB");
  screen.lineEnd();
  screen.write("C");
  test_support::VirtualScreen shown;
  shown.feed(out.str());
  EXPECT_EQ(shown.text(24, 79, 80), "\u2588\u2588");
  EXPECT_EQ(shown.cell(24, 80).foreground, colour::kBlue);
  // The last cell of row 24 does not scroll the screen.
  EXPECT_EQ(shown.scrolls(), 0);
  EXPECT_FALSE(shown.cell(25, 1).written);
  EXPECT_EQ(shown.text(3, 10, 11), "AB");
  EXPECT_EQ(shown.cell(3, 10).foreground, colour::kBrightWhite);
  EXPECT_EQ(shown.cell(3, 10).background, colour::kBlue);
  EXPECT_EQ(shown.text(4, 1, 1), "C");
}

// Key bytes from a text; nothing more once it is used up.
class TextKeyBytes : public KeyBytes {
 public:
  explicit TextKeyBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  // A byte put back comes out before the text goes on, and std::exchange empties the slot, so it
  // is delivered once. The cast keeps a byte such as 0xC3 at 195 instead of a negative number. The
  // argument is ignored.
  int next(int) override {
    if (back_ != kNone) return std::exchange(back_, kNone);
    return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_++]) : kNone;
  }
  void putBack(int byte) override { back_ = byte; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  int back_ = kNone;
};

// Decodes until a key with empty text marks the end of the input. One source serves all the calls,
// so a byte that one call puts back starts the next key: "\x1bx" gives 27 and then 'x'.
std::vector<KeyEvent> Decode(const std::string& bytes) {
  TextKeyBytes source(bytes);
  std::vector<KeyEvent> keys;
  for (KeyEvent key = DecodeKey(source); !key.text.empty(); key = DecodeKey(source)) keys.push_back(key);
  return keys;
}

TEST(Keyboard, EscapeSequencesBecomeExtendedKeys) {
  using K = KeyEvent;
  struct Case {
    std::string bytes;
    std::vector<KeyEvent> keys;
  };
  // Both the "[" and the "O" forms of the arrows are accepted, and the modifier in "1;5A" is
  // dropped. An unlisted sequence is consumed whole as one unknown key. A two-byte UTF-8 character
  // counts as one key, its first byte. Its literal is split before "1" because the digit would
  // otherwise join the hex escape.
  const Case cases[] = {
      {"\x1b[A", {K::Extended(key::kUp)}},
      {"\x1b[B", {K::Extended(key::kDown)}},
      {"\x1bOA\x1bOB", {K::Extended(key::kUp), K::Extended(key::kDown)}},
      {"\x1b[C\x1b[D", {K::Extended(key::kRight), K::Extended(key::kLeft)}},
      {"\x1b[1;5A", {K::Extended(key::kUp)}},
      {"\x1b[5~\x1b[6~\x1b[3~", {K::Extended(key::kPageUp), K::Extended(key::kPageDown), K::Extended(key::kDelete)}},
      {"\x1bOP\x1b[15~\x1b[21~\x1b[24~", {K::Extended(59), K::Extended(63), K::Extended(68), K::Extended(134)}},
      {"\x1b[200~", {K::Extended(key::kUnknown)}},
      {"\r", {K::Ordinary(13)}},
      {"\x1b", {K::Ordinary(27)}},
      {"\x1bx", {K::Ordinary(27), K::Ordinary('x')}},
      {"5a\x7f", {K::Ordinary('5'), K::Ordinary('a'), K::Ordinary(8)}},
      {"\xc3\xa9"
       "1",
       {K::Ordinary('\xc3'), K::Ordinary('1')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(Keyboard, NumericValueOfAKey) {
  EXPECT_EQ(KeyNumericValue(KeyEvent::Ordinary('1')), 1);
  EXPECT_EQ(KeyNumericValue(KeyEvent::Ordinary('6')), 6);
  EXPECT_EQ(KeyNumericValue(KeyEvent::Ordinary('0')), 0);
  EXPECT_EQ(KeyNumericValue(KeyEvent::Ordinary('9')), 9);
  // A key that is no digit gives 0, the same as the key '0', so the value alone cannot tell them
  // apart.
  EXPECT_EQ(KeyNumericValue(KeyEvent::Ordinary('x')), 0);
  EXPECT_EQ(KeyNumericValue(KeyEvent::Ordinary(13)), 0);
  // An extended key is character 0 first, whatever its scan code.
  EXPECT_EQ(KeyNumericValue(KeyEvent::Extended('2')), 0);
  EXPECT_EQ(KeyNumericValue(KeyEvent::Extended(key::kUp)), 0);
}

TEST(Keyboard, TheEndOfTheInputIsAReadPastTheEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Three bytes fit in the pipe's buffer, so the write does not wait for a reader. With the write
  // end closed, the reader gets this key first and then the end of the input.
  ASSERT_EQ(::write(fds[1], "\x1b[B", 3), 3);
  ::close(fds[1]);
  Keyboard keyboard(fds[0]);
  EXPECT_EQ(keyboard.readKey(), KeyEvent::Extended(key::kDown));
  EXPECT_RUN_TIME_ERROR(keyboard.readKey(), frame::code::kEndOfFile);
  ::close(fds[0]);
}

TEST(PrinterDevice, NamesOfThePrinter) {
  for (const char* name : {"PRN", "prn", "LPT1", "LPT1:", "lpt1:"}) EXPECT_TRUE(IsPrinterDevice(name)) << name;
  // The whole name must match: an extension, a directory in front or another port number makes it
  // an ordinary name.
  for (const char* name : {"CON", "LPT2", "PRN.TXT", "", "../PRN"}) EXPECT_FALSE(IsPrinterDevice(name)) << name;
}

TEST(PrinterDevice, AddsToTheSpoolFileInTheCurrentDirectory) {
  ScratchDirectory dir;
  {
    PrinterDevice printer;
    printer.write("PAGE 1\r\n");
    printer.close();
  }
  // The length is given because the text holds a zero byte, where a plain literal would stop. This
  // second printer must add to the file the first one left: 8 bytes and 4 make the 12 expected
  // below.
  PrinterDevice("LPT1:").write(std::string("\x1b@\0\x0c", 4));
  EXPECT_EQ(FileBytes(std::string(kPrinterSpoolFile)), std::string("PAGE 1\r\n\x1b@\0\x0c", 12));
}

TEST(PrinterDevice, NeverWritesThroughALinkInThePlaceOfTheSpoolFile) {
  ScratchDirectory dir;
  WriteFile("elsewhere", "kept");
  std::filesystem::create_symlink("elsewhere", std::string(kPrinterSpoolFile));
  // The constructor itself must throw, before a byte is written. The link's target exists and has
  // content, so a write through it would show in the next check.
  EXPECT_RUN_TIME_ERROR(PrinterDevice{}, code::kDeviceFault);
  EXPECT_EQ(FileBytes("elsewhere"), "kept");
  std::filesystem::remove(std::string(kPrinterSpoolFile));
  // A directory under the spool file's name is refused with the same error as the link.
  std::filesystem::create_directory(std::string(kPrinterSpoolFile));
  EXPECT_RUN_TIME_ERROR(PrinterDevice{}, code::kDeviceFault);
}

TEST(CommandLaunch, TheInterpreterIsComspecOrOursBesideTheProgram) {
  const char* saved = std::getenv("COMSPEC");
  // The text is copied before setenv, which may invalidate what getenv returned. The pointer
  // itself is later only compared with null, so that a variable that was unset is unset again
  // instead of left empty.
  const std::string keep = saved != nullptr ? saved : "";
  ::setenv("COMSPEC", "/opt/dos/COMMAND", 1);
  EXPECT_EQ(CommandInterpreter(), "/opt/dos/COMMAND");
  ::setenv("COMSPEC", "", 1);
  // COMSPEC is set but empty here, which must count as not set.
  const std::string ours = CommandInterpreter();
  EXPECT_EQ(std::filesystem::path(ours).filename(), "KVCMD");
  EXPECT_EQ(std::filesystem::path(ours).parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
  if (saved != nullptr) {
    ::setenv("COMSPEC", keep.c_str(), 1);
  } else {
    ::unsetenv("COMSPEC");
  }
}

TEST(CommandLaunch, TheCommandTextIsOneArgumentOfTheInterpreter) {
  ScratchDirectory dir;
  // A stand-in interpreter that keeps its arguments, one a line.
  WriteFile("interpreter", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> arguments; done\n");
  ::chmod("interpreter", 0755);
  // The star and the semicolon would act in a shell. Arriving unchanged on one line after /C, they
  // show that no shell expanded or split the text, and the absent file x shows that the second
  // command never ran.
  RunCommandInterpreter("./interpreter", "DEL KVTMP.*; touch x");
  EXPECT_EQ(FileBytes("arguments"), "/C\nDEL KVTMP.*; touch x\n");
  EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(CommandLaunch, AnInterpreterThatCannotStartIsAnIllegalFunctionCall) {
  ScratchDirectory dir;
  EXPECT_RUN_TIME_ERROR(RunCommandInterpreter("./missing", "KVSTIFF"), code::kIllegalFunctionCall);
  // This file exists but gets no execute permission, unlike the interpreter in the test above, so
  // the start fails for another reason with the same error.
  WriteFile("not-a-program", "text");
  EXPECT_RUN_TIME_ERROR(RunCommandInterpreter("./not-a-program", "KVSTIFF"), code::kIllegalFunctionCall);
}

}  // namespace
}  // namespace frame::platform
