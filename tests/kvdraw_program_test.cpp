// The built KVDRAW: a headless run that leaves its drawing as a PNG file
// and its printer copy in the spool, its error halt and refusals as the
// terminal shows them, and the window backend under Xvfb against a
// screenshot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "draw/plot.h"
#include "platform/picture_file.h"
#include "platform/printer_device.h"
#include "tests/kvdraw_support.h"
#include "tests/pty_terminal.h"
#include "tests/test_support.h"

#if FRAME_HAVE_PNG
#include <png.h>
#endif

namespace frame::draw {
namespace {

using frame::testing::FileBytes;
using frame::testing::RunBuiltProgram;
using frame::testing::ScratchDirectory;
using testing::PlotRun;
using testing::WriteModel;

// The picture of a screen as red, green and blue bytes.
std::vector<std::uint8_t> Rgb(const platform::GraphicsScreen& screen) {
  // Three bytes for each pixel in the order of pixels(), the layout that ReadPng gives, so a
  // drawing and a PNG file compare byte for byte.
  std::vector<std::uint8_t> rgb;
  for (const std::uint8_t c : screen.pixels()) {
    rgb.push_back(platform::kPalette[c].red);
    rgb.push_back(platform::kPalette[c].green);
    rgb.push_back(platform::kPalette[c].blue);
  }
  return rgb;
}

// A PNG file's pixels as red, green and blue bytes; empty when it cannot
// be read or is not 640 x 480.
std::vector<std::uint8_t> ReadPng(const std::string& name) {
#if FRAME_HAVE_PNG
  png_image image{};
  // libpng's simplified reader wants the version set before the first call and refuses the image
  // without it.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, name.c_str()) == 0) return {};
  // The format is set between the two read calls: it makes libpng convert whatever the file holds
  // to three bytes a pixel, and PNG_IMAGE_SIZE below reckons with it.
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
    // Copied before the variable is removed, since getenv's pointer leads into the environment
    // itself.
    if (const char* d = std::getenv("DISPLAY")) saved_ = d;
    ::unsetenv("DISPLAY");
  }
  ~WithoutDisplay() {
    if (!saved_.empty()) ::setenv("DISPLAY", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

// WriteModel makes the last members rigid: with 1 that is 1-3, with 2 it is 4-8 and 1-3.
const std::vector<testing::TestMember> kMembers = {{1, 5}, {2, 6}, {1, 2}, {5, 6}, {3, 7}, {4, 8}, {1, 3}};

TEST(KvdrawProgram, AHeadlessRunWritesItsDrawingAndItsPrinterCopy) {
  // The same plot in process, for its screen and its printer stream.
  std::vector<std::uint8_t> expectedPicture;
  std::string expectedSpool;
  {
    ScratchDirectory scratch;
    WriteModel(testing::BoxJoints(), kMembers, 1);
    // Item 5 rotates; 30, 20 and 10 answer theta X, Y and Z; p at the key prompt prints and leads
    // back to the menu, where 6 exits. The built program gets the same keys below.
    PlotRun run("530\r20\r10\rp6");
    run.run();
    ASSERT_EQ(run.display->drawings().size(), 1u);
    expectedPicture = Rgb(*run.display->drawings()[0]);
    expectedSpool = FileBytes(std::string(platform::kPrinterSpoolFile));
  }
  ScratchDirectory scratch;
  WriteModel(testing::BoxJoints(), kMembers, 1);
  WithoutDisplay headless;
  const frame::testing::ProgramRun run = RunBuiltProgram("KVDRAW", "530\r20\r10\rp6");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FileBytes(std::string(platform::kPrinterSpoolFile)), expectedSpool);
  // The fixed size catches what the comparison above cannot: two runs that go wrong alike, such as
  // two empty spools.
  EXPECT_EQ(expectedSpool.size(), 48387u);
  EXPECT_FALSE(std::filesystem::exists("GRAPHIC.TMP"));
  // The terminal showed the questions and the picture's name.
  EXPECT_NE(run.out.find("* ENTER THETA Z -----> "), std::string::npos);
  EXPECT_NE(run.out.find("PLOT: KVPLOT01.PNG"), std::string::npos);
  EXPECT_NE(run.out.find(" 5  ROTATE STRUCTURE "), std::string::npos);
  // GTEST_SKIP leaves the test here, so the checks that need no libpng have to stand before it.
  if (!platform::PictureFilesBuilt()) GTEST_SKIP() << "built without libpng: no picture files";
  EXPECT_EQ(ReadPng("KVPLOT01.PNG"), expectedPicture);
  EXPECT_FALSE(std::filesystem::exists("KVPLOT02.PNG"));
}

TEST(KvdrawProgram, EachDrawingHasItsOwnPicture) {
  ScratchDirectory scratch;
  WriteModel(testing::BoxJoints(), kMembers);
  WithoutDisplay headless;
  // Two plane views, each left with q, then a section. Joint 12 is not in the box, so its table
  // entry is the centre and the cut lies at x = 0. On the larger-X side only member 5-6 has both
  // ends, which still makes a third drawing. The empty answer ends the sections.
  const frame::testing::ProgramRun run = RunBuiltProgram("KVDRAW", "1q2q412X\r\r6");
  EXPECT_EQ(run.status, 0);
  if (!platform::PictureFilesBuilt()) GTEST_SKIP() << "built without libpng: no picture files";
  for (const char* name : {"KVPLOT01.PNG", "KVPLOT02.PNG", "KVPLOT03.PNG"}) {
    // ReadPng gives either nothing or 640 x 480 x 3 = 921600 bytes, so the size alone shows that
    // the picture could be read.
    EXPECT_EQ(ReadPng(name).size(), 640u * 480 * 3) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("KVPLOT04.PNG"));
  EXPECT_NE(ReadPng("KVPLOT01.PNG"), ReadPng("KVPLOT02.PNG"));
}

TEST(KvdrawProgram, AMissingModelEndsWithTheErrorHalt) {
  ScratchDirectory scratch;
  WithoutDisplay headless;
  const frame::testing::ProgramRun run = RunBuiltProgram("KVDRAW", "1");
  // The error halt also ends with status 0; only the text tells it from a normal end.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\r\nFile not found in module KVDRAW   at address "), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(KvdrawProgram, ATooLargeJointNumberIsRefusedOnTheScreen) {
  ScratchDirectory scratch;
  WriteModel({{1, 0, 0, 0}, {1200, 5, 0, 0}}, {{1, 1200}});
  WithoutDisplay headless;
  // The blank answers "HIT ANY KEY"; without it the 6 would be taken there and never reach the
  // menu.
  const frame::testing::ProgramRun run = RunBuiltProgram("KVDRAW", "1 6");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("* CANNOT DRAW: JOINT NUMBER 1200 IS OUTSIDE 0 TO 1000 - HIT ANY KEY"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(KvdrawProgram, OverAPlainTerminalTheQuestionsShowAndTheTerminalComesBack) {
  ScratchDirectory scratch;
  WriteModel(testing::BoxJoints(), kMembers);
  frame::testing::PtySession session(std::string(FRAME_BIN_DIR) + "/KVDRAW", {"DISPLAY"});
  ASSERT_TRUE(session.waitForText("3-D PLOT ROUTINE"));
  session.send("4");
  // The plot's bottom row on the terminal's bottom row, the cursor after it.
  ASSERT_TRUE(session.waitUntil(
      [](const frame::testing::VirtualScreen& s) { return s.rowHolds(25, "* ENTER NODE & VIEW DIRECTION ---> "); }));
  session.send("12");
  // The echo is awaited before the rest is typed, so it is seen while the question still stands.
  ASSERT_TRUE(session.waitForText("---> 12"));
  session.send("X\r");
  // The first question stands at column 25 and the one after a drawing at column 1. Asking for
  // columns 1 to 35 therefore waits for the finished drawing, where a search of the whole row
  // would match the old question at once.
  ASSERT_TRUE(session.waitUntil([](const frame::testing::VirtualScreen& s) {
    return s.text(25, 1, 35) == "* ENTER NODE & VIEW DIRECTION ---> ";
  }));
  if (platform::PictureFilesBuilt()) {
    EXPECT_TRUE(session.screen().rowHolds(1, "PLOT: KVPLOT01.PNG")) << session.screen().dump();
  }
  EXPECT_EQ(session.screen().cursorRow(), 25);
  // The question fills 35 columns, its last blank included.
  EXPECT_EQ(session.screen().cursorColumn(), 36);
  session.send("\r");
  ASSERT_TRUE(session.waitForText(" 6  EXIT "));
  session.send("6");
  // The modes below are read only after the exit, when the program has had its chance to restore
  // them.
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
  // Without the line end the result can be pasted into another command; it is empty if the command
  // printed nothing.
  return line;
}

// An X server of our own for one test, ended by its process id.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    // Tries the displays :91 to :98 and stops at the first one it forks a server for. If all their
    // sockets exist already, the name stays empty.
    for (int n = 91; n < 99 && pid_ < 0; ++n) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) continue;
      const pid_t pid = ::fork();
      if (pid == 0) {
        const std::string display = ":" + std::to_string(n);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
      }
      // The server takes connections only once its socket is there; the wait is at most 100 x 50
      // ms = 5 s.
      for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      pid_ = pid;
      name_ = ":" + std::to_string(n);
    }
  }
  ~VirtualDisplay() {
    // With -1, kill would signal every process it may reach.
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

TEST(KvdrawProgram, TheWindowShowsTheDrawingUnderXvfb) {
  if (!platform::WindowBackendBuilt()) GTEST_SKIP() << "built without SDL2: no window backend";
  if (!platform::PictureFilesBuilt()) GTEST_SKIP() << "built without libpng: the screenshot cannot be read";
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed: no window test";
  }
  std::vector<std::uint8_t> expected;
  {
    ScratchDirectory inProcess;
    WriteModel(testing::BoxJoints(), kMembers, 2);
    PlotRun run("1q6");
    run.run();
    expected = Rgb(*run.display->drawings().at(0));
  }
  ScratchDirectory scratch;
  WriteModel(testing::BoxJoints(), kMembers, 2);
  VirtualDisplay x;
  ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
  const std::string env = "DISPLAY=" + x.name() + " ";

  // A pipe held open rather than keys written in advance: the 6 must come after the window has
  // been looked at, and an end of input at a prompt would halt the program.
  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  const pid_t plot = ::fork();
  // The child closes its copy of the write end, or the pipe would never come to its end for it.
  if (plot == 0) {
    ::dup2(keys[0], 0);
    ::close(keys[1]);
    ::setenv("DISPLAY", x.name().c_str(), 1);
    const std::string program = std::string(FRAME_BIN_DIR) + "/KVDRAW";
    std::freopen(".stdout", "w", stdout);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(keys[0]);
  ASSERT_EQ(::write(keys[1], "1", 1), 1);  // the X-Y plane, from the menu on the terminal

  const std::string window = FirstLine(env + "timeout 10 xdotool search --sync --name KVDRAW");
  // Not an ASSERT, which would leave the test with the program still running.
  EXPECT_FALSE(window.empty()) << "no window";
  std::vector<std::uint8_t> shot;
  // The window can be there before its drawing is, so the screenshot is repeated until it matches,
  // up to 50 times. A failed one reads as empty and is simply tried again.
  for (int attempt = 0; attempt < 50 && !window.empty() && shot != expected; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::system((env + "timeout 10 import -window " + window + " shot.png > /dev/null 2>&1").c_str());
    shot = ReadPng("shot.png");
  }
  EXPECT_EQ(shot.size(), expected.size());
  // EXPECT_TRUE keeps a mismatch from printing the picture's bytes.
  EXPECT_TRUE(shot == expected) << "the screenshot differs from the drawing";
  // Q in the window, then item 6 on the terminal.
  if (!window.empty()) {
    // The key goes to whichever window has the focus, so the focus is set and awaited first.
    std::system((env + "timeout 10 xdotool windowfocus --sync " + window + " key q > /dev/null 2>&1").c_str());
  }
  // The q and the 6 travel by different ways, X server and pipe, so nothing but this pause keeps
  // them in order.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(::write(keys[1], "6", 1), 1);
  ::close(keys[1]);
  int status = -1;
  for (int i = 0; i < 100 && ::waitpid(plot, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Once the loop has collected the ended child, this call returns -1 and leaves status alone; 0
  // means that it still runs after about 10 s.
  if (::waitpid(plot, &status, WNOHANG) == 0) {
    ::kill(plot, SIGKILL);
    ::waitpid(plot, &status, 0);
    ADD_FAILURE() << "KVDRAW did not end";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // It ran in the window: no picture file was written.
  EXPECT_FALSE(std::filesystem::exists("KVPLOT01.PNG"));
}

}  // namespace
}  // namespace frame::draw
