// The built KVDRAW: a headless run that leaves its drawing as a PNG file
// and its printer copy in the spool, its error halt and refusals as the
// terminal shows them, and the window backend under Xvfb against a
// screenshot.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "draw/plot.h"
#include "platform/graphics/cell_drawing.h"
#include "platform/graphics/picture_file.h"
#include "platform/terminal/printer_device.h"
#include "tests/support/draw_support.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/test_support.h"

#if FRAME_HAVE_PNG
#include <png.h>
#endif
#if FRAME_TEST_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace frame::draw {
namespace {

using frame::test_support::FileBytes;
using frame::test_support::RunBuiltProgram;
using frame::test_support::ScratchDirectory;
using test_support::PlotRun;
using test_support::WriteModel;

// The picture of a screen's colour numbers as red, green and blue bytes.
std::vector<std::uint8_t> Rgb(const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> rgb;
  for (const std::uint8_t c : pixels) {
    rgb.push_back(platform::kPalette[c].red);
    rgb.push_back(platform::kPalette[c].green);
    rgb.push_back(platform::kPalette[c].blue);
  }
  return rgb;
}
std::vector<std::uint8_t> Rgb(const platform::GraphicsScreen& screen) { return Rgb(screen.pixels()); }

// A PNG file's pixels as red, green and blue bytes; empty when it cannot
// be read or is not 640 x 480.
std::vector<std::uint8_t> ReadPng(const std::string& name) {
#if FRAME_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, name.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  if (!read || image.width != 640 || image.height != 480) return {};
  return rgb;
#else
  (void)name;
  return {};
#endif
}

// The environment of the test without DISPLAY, so that the program runs
// headless; DISPLAY comes back afterwards.
class WithoutDisplay {
 public:
  WithoutDisplay() {
    if (const char* d = std::getenv("DISPLAY")) saved_ = d;
    ::unsetenv("DISPLAY");
  }
  ~WithoutDisplay() {
    if (!saved_.empty()) ::setenv("DISPLAY", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

const std::vector<test_support::TestMember> kMembers = {{1, 5}, {2, 6}, {1, 2}, {5, 6}, {3, 7}, {4, 8}, {1, 3}};

TEST(KvdrawProgram, AHeadlessRunWritesItsDrawingAndItsPrinterCopy) {
  // The same plot in process, for its screen and its printer stream.
  std::vector<std::uint8_t> expectedPicture;
  std::string expectedSpool;
  {
    ScratchDirectory scratch;
    WriteModel(test_support::BoxJoints(), kMembers, 1);
    PlotRun run("530\r20\r10\rp6");
    run.run();
    ASSERT_EQ(run.display->drawings().size(), 1u);
    expectedPicture = Rgb(*run.display->drawings()[0]);
    expectedSpool = FileBytes(std::string(platform::kPrinterSpoolFile));
  }
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), kMembers, 1);
  WithoutDisplay headless;
  const frame::test_support::ProgramRun run = RunBuiltProgram("KVDRAW", "530\r20\r10\rp6");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FileBytes(std::string(platform::kPrinterSpoolFile)), expectedSpool);
  EXPECT_EQ(expectedSpool.size(), 48387u);
  EXPECT_FALSE(std::filesystem::exists("GRAPHIC.TMP"));
  // The terminal showed the questions and the picture's name.
  EXPECT_NE(run.out.find("* ENTER THETA Z -----> "), std::string::npos);
  EXPECT_NE(run.out.find("PLOT: KVPLOT01.PNG"), std::string::npos);
  EXPECT_NE(run.out.find(" 5  ROTATE STRUCTURE "), std::string::npos);
  if (!platform::PictureFilesBuilt()) GTEST_SKIP() << "built without libpng: no picture files";
  EXPECT_EQ(ReadPng("KVPLOT01.PNG"), expectedPicture);
  EXPECT_FALSE(std::filesystem::exists("KVPLOT02.PNG"));
}

TEST(KvdrawProgram, EachDrawingHasItsOwnPicture) {
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), kMembers);
  WithoutDisplay headless;
  const frame::test_support::ProgramRun run = RunBuiltProgram("KVDRAW", "1q2q412X\r\r6");
  EXPECT_EQ(run.status, 0);
  if (!platform::PictureFilesBuilt()) GTEST_SKIP() << "built without libpng: no picture files";
  for (const char* name : {"KVPLOT01.PNG", "KVPLOT02.PNG", "KVPLOT03.PNG"}) {
    EXPECT_EQ(ReadPng(name).size(), 640u * 480 * 3) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("KVPLOT04.PNG"));
  EXPECT_NE(ReadPng("KVPLOT01.PNG"), ReadPng("KVPLOT02.PNG"));
}

TEST(KvdrawProgram, AMissingModelEndsWithTheErrorHalt) {
  ScratchDirectory scratch;
  WithoutDisplay headless;
  const frame::test_support::ProgramRun run = RunBuiltProgram("KVDRAW", "1");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\r\nFile not found in module KVDRAW   at address "), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(KvdrawProgram, ATooLargeJointNumberIsRefusedOnTheScreen) {
  ScratchDirectory scratch;
  WriteModel({{1, 0, 0, 0}, {1200, 5, 0, 0}}, {{1, 1200}});
  WithoutDisplay headless;
  const frame::test_support::ProgramRun run = RunBuiltProgram("KVDRAW", "1 6");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("* CANNOT DRAW: JOINT NUMBER 1200 IS OUTSIDE 0 TO 1000 - HIT ANY KEY"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(KvdrawProgram, OverAPlainTerminalTheQuestionsShowAndTheTerminalComesBack) {
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), kMembers);
  frame::test_support::PtySession session(std::string(FRAME_BIN_DIR) + "/KVDRAW", {"DISPLAY"});
  ASSERT_TRUE(session.waitForText("3-D PLOT ROUTINE"));
  session.send("4");
  // The plot's bottom row on the terminal's bottom row, the cursor after it.
  ASSERT_TRUE(session.waitUntil([](const frame::test_support::VirtualScreen& s) {
    return s.rowHolds(25, "* ENTER NODE & VIEW DIRECTION ---> ");
  }));
  session.send("12");
  ASSERT_TRUE(session.waitForText("---> 12"));
  session.send("X\r");
  ASSERT_TRUE(session.waitUntil([](const frame::test_support::VirtualScreen& s) {
    return s.text(25, 1, 35) == "* ENTER NODE & VIEW DIRECTION ---> ";
  }));
  if (platform::PictureFilesBuilt()) {
    EXPECT_TRUE(session.screen().rowHolds(1, "PLOT: KVPLOT01.PNG")) << session.screen().dump();
  }
  EXPECT_EQ(session.screen().cursorRow(), 25);
  EXPECT_EQ(session.screen().cursorColumn(), 36);
  session.send("\r");
  ASSERT_TRUE(session.waitForText(" 6  EXIT "));
  session.send("6");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_NE(session.modes().c_lflag & ECHO, 0u);
  EXPECT_NE(session.modes().c_lflag & ICANON, 0u);
}

// Whether a program is on the search path.
bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs a command and returns its first line of output.
std::string FirstLine(const std::string& command) {
  std::string line;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, pipe) != nullptr) line = buffer;
    ::pclose(pipe);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// An X server of our own for one test, ended by its process id.
class VirtualDisplay {
 public:
  // The server picks a display number nobody uses and writes it to the
  // pipe once it takes clients, so that tests running side by side never
  // meet on one display.
  VirtualDisplay() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    pid_ = pid;
    std::string number;
    for (;;) {
      pollfd p{ready[0], POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      char c;
      if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    ::close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The plot's menu as the window draws it: the text screen in 80 x 25 cells
// of the 8 x 16 font.
std::vector<std::uint8_t> MenuPicture() {
  platform::TextCells cells;
  platform::TextScreen text(cells);
  platform::Keyboard noKeys(-1);
  MenuScreen menu(text, noKeys, PlotMenuDefinition());
  menu.draw();
  std::vector<std::uint8_t> pixels;
  platform::DrawTextCells(cells, pixels);
  return Rgb(pixels);
}

// Asks the window to close, as a window manager does when its close box is
// clicked; false when no message could be sent.
bool CloseWindow(const std::string& display, const std::string& window) {
#if FRAME_TEST_HAVE_X11
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = std::stoul(window);
  message.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, message.xclient.window, False, NoEventMask, &message) != 0;
  XFlush(x);
  XCloseDisplay(x);
  return sent;
#else
  (void)display;
  (void)window;
  return false;
#endif
}

// KVDRAW on a terminal of its own with a window on an X server of our own;
// keys typed into the window with xdotool, the window read back as a
// screenshot.
class PlotWindow {
 public:
  explicit PlotWindow(const VirtualDisplay& x)
      : display_(x.name()),
        env_("DISPLAY=" + x.name() + " "),
        session_(std::string(FRAME_BIN_DIR) + "/KVDRAW", {"DISPLAY=" + x.name()}) {
    window_ = FirstLine(env_ + "timeout 10 xdotool search --sync --onlyvisible --name KVDRAW");
    if (!window_.empty()) xdotool("windowfocus --sync " + window_);
  }

  bool opened() const { return !window_.empty(); }
  frame::test_support::PtySession& terminal() { return session_; }
  bool close() { return CloseWindow(display_, window_); }

  void xdotool(const std::string& arguments) {
    std::system((env_ + "timeout 10 xdotool " + arguments + " > /dev/null 2>&1").c_str());
  }

  // Waits until the window shows the picture; false when it does not
  // within five seconds.
  bool shows(const std::vector<std::uint8_t>& picture) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::system((env_ + "timeout 10 import -window " + window_ + " shot.png > /dev/null 2>&1").c_str());
      shot_ = ReadPng("shot.png");
      if (shot_ == picture) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  const std::vector<std::uint8_t>& shot() const { return shot_; }

 private:
  std::string display_;
  std::string env_;
  frame::test_support::PtySession session_;
  std::string window_;
  std::vector<std::uint8_t> shot_;
};

// The red, green and blue of the screenshot's pixel x, y.
std::array<int, 3> ShotPixel(const std::vector<std::uint8_t>& shot, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y * 640 + x) * 3;
  return {shot[at], shot[at + 1], shot[at + 2]};
}

bool WindowTestCanRun(std::string& why) {
  if (!platform::WindowBackendBuilt()) why = "built without SDL2: no window backend";
  if (!platform::PictureFilesBuilt()) why = "built without libpng: the screenshot cannot be read";
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (!OnPath(tool)) why = std::string(tool) + " is not installed: no window test";
  }
  return why.empty();
}

// With a display the window is the plot's whole screen: its menu, its
// drawings, its questions and their answers typed fast, with a key held
// down taken once, and the exit; the terminal only says where the plot is.
TEST(KvdrawProgram, TheWindowIsThePlotsWholeScreenUnderXvfb) {
  std::string why;
  if (!WindowTestCanRun(why)) GTEST_SKIP() << why;
  std::vector<std::vector<std::uint8_t>> drawings;
  {
    ScratchDirectory inProcess;
    WriteModel(test_support::BoxJoints(), kMembers, 2);
    PlotRun run("1q45X\r-5x\r\r6");
    run.run();
    for (const platform::GraphicsScreen* drawing : run.display->drawings()) drawings.push_back(Rgb(*drawing));
  }
  ASSERT_EQ(drawings.size(), 3u);
  const std::vector<std::uint8_t> menu = MenuPicture();
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), kMembers, 2);
  VirtualDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  PlotWindow plot(x);
  ASSERT_TRUE(plot.opened()) << "no window";
  ASSERT_TRUE(plot.terminal().waitForText(kInWindowLine));
  EXPECT_TRUE(plot.terminal().screen().rowHolds(1, kInWindowLine));

  ASSERT_TRUE(plot.shows(menu)) << "the menu is not in the window";
  // The header band in light grey from the top, the items on blue below
  // it, the 25 text rows in the upper 400 pixel rows and black under them.
  EXPECT_EQ(ShotPixel(plot.shot(), 0, 0), (std::array<int, 3>{170, 170, 170}));
  EXPECT_EQ(ShotPixel(plot.shot(), 0, 16 * 5), (std::array<int, 3>{0, 0, 170}));
  EXPECT_EQ(ShotPixel(plot.shot(), 639, 16 * 24 - 1), (std::array<int, 3>{0, 0, 170}));
  EXPECT_EQ(ShotPixel(plot.shot(), 0, 16 * 24), (std::array<int, 3>{0, 0, 0}));
  // Keys typed at the terminal are not the plot's.
  plot.terminal().send("6");

  plot.xdotool("key 1");
  EXPECT_TRUE(plot.shows(drawings[0])) << "the X-Y plane";
  plot.xdotool("key q");
  EXPECT_TRUE(plot.shows(menu)) << "the menu after a drawing";
  plot.xdotool("key 4");
  plot.xdotool("type 5X");
  plot.xdotool("key Return");
  EXPECT_TRUE(plot.shows(drawings[1])) << "the section typed at speed";
  // A key held down is one key: more than one minus would end the series.
  plot.xdotool("keydown minus sleep 1 keyup minus type 5x");
  plot.xdotool("key Return");
  EXPECT_TRUE(plot.shows(drawings[2])) << "the section after a key held down";
  plot.xdotool("key Return");
  EXPECT_TRUE(plot.shows(menu)) << "the menu after the section series";
  plot.xdotool("key 6");
  EXPECT_EQ(plot.terminal().waitForExit(), 0);
  EXPECT_NE(plot.terminal().modes().c_lflag & ECHO, 0u);
  EXPECT_NE(plot.terminal().modes().c_lflag & ICANON, 0u);
  EXPECT_FALSE(plot.terminal().screen().holds("6"));
  // It ran in the window: no picture file was written.
  EXPECT_FALSE(std::filesystem::exists("KVPLOT01.PNG"));
}

// Closing the window ends the plot as its exit item does, from a drawing or
// from a question.
TEST(KvdrawProgram, ClosingTheWindowEndsThePlot) {
  std::string why;
  if (!WindowTestCanRun(why)) GTEST_SKIP() << why;
#if !FRAME_TEST_HAVE_X11
  GTEST_SKIP() << "built without the X library: the window cannot be asked to close";
#endif
  std::vector<std::uint8_t> drawing;
  {
    ScratchDirectory inProcess;
    WriteModel(test_support::BoxJoints(), kMembers);
    PlotRun run("2q6");
    run.run();
    drawing = Rgb(*run.display->drawings().at(0));
  }
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), kMembers);
  VirtualDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  for (const char* keys : {"2", "5"}) {
    SCOPED_TRACE(keys);
    PlotWindow plot(x);
    ASSERT_TRUE(plot.opened()) << "no window";
    ASSERT_TRUE(plot.shows(MenuPicture()));
    plot.xdotool(std::string("key ") + keys);
    if (std::string(keys) == "2") {
      EXPECT_TRUE(plot.shows(drawing));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(plot.close());
    EXPECT_EQ(plot.terminal().waitForExit(), 0) << plot.terminal().transcript();
    EXPECT_FALSE(plot.terminal().transcript().find("Hit any key") != std::string::npos);
    EXPECT_NE(plot.terminal().modes().c_lflag & ECHO, 0u);
  }
}

}  // namespace
}  // namespace frame::draw
