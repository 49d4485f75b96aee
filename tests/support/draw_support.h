// Helpers for the plot's tests: model files written from a list of joints
// and members, a plot run in process with its keys typed into a pipe and
// every screen it waited on kept, and the pixel rule of the world window
// worked out apart from the screen's own code.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "draw/plot.h"
#include "tests/support/test_support.h"

namespace frame::draw::test_support {

struct TestJoint {
  int number;
  double X, Y, Z;
};
struct TestMember {
  int JA, JB;
};

// "KVMOD.GEN", "KVMOD.NOD" and "KVMOD.MEM" in the layouts the data entry
// writes: (I5), (7I5), (I5,3F10.3,I5), (8I5) and (6I5,2F10.6); the last
// rigid members are rigid-end members.
inline void WriteModel(const std::vector<TestJoint>& joints, const std::vector<TestMember>& members, int rigid = 0) {
  char line[128];
  std::string gen = "    1\r\nTEST MODEL\r\n";
  std::snprintf(line, sizeof line, "%5zu%5zu%5d%5d%5d%5d%5d\r\n", joints.size(), members.size(), 1, 1, 1, 0, rigid);
  frame::test_support::WriteFile("KVMOD.GEN", gen + line);
  std::string nod;
  for (std::size_t i = 0; i < joints.size(); ++i) {
    const TestJoint& j = joints[i];
    std::snprintf(line, sizeof line, "%5d%10.3f%10.3f%10.3f%5zu\r\n", j.number, j.X, j.Y, j.Z, i + 1);
    nod += line;
  }
  frame::test_support::WriteFile("KVMOD.NOD", nod + "    0\r\n");
  std::string mem;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const bool rigidEnd = i + rigid >= members.size();
    if (rigidEnd) {
      std::snprintf(line, sizeof line, "%5zu%5d%5d%5d%5d%5d%10.6f%10.6f\r\n", i + 1, members[i].JA, members[i].JB, 1, 1,
                    1, 0.1, 0.1);
    } else {
      std::snprintf(line, sizeof line, "%5zu%5d%5d%5d%5d%5d%5d%5d\r\n", i + 1, members[i].JA, members[i].JB, 1, 1, 1, 0,
                    0);
    }
    mem += line;
  }
  frame::test_support::WriteFile("KVMOD.MEM", mem);
}

// The box of joints at the corners of -10..10 by 0..4 by 0..4, numbered
// 1 to 8: x = -10 for joints 1 to 4, +10 for 5 to 8.
inline std::vector<TestJoint> BoxJoints() {
  return {{1, -10, 0, 0}, {2, -10, 4, 0}, {3, -10, 4, 4}, {4, -10, 0, 4},
          {5, 10, 0, 0},  {6, 10, 4, 0},  {7, 10, 4, 4},  {8, 10, 0, 4}};
}

// The pixel of a world point by the window's rule, (0, 0)-(800, 600) on
// 640 x 480 pixels with the corners at the corner pixels' centres.
inline platform::PixelPoint WorldPixel(double x, double y) {
  return {static_cast<int>(std::floor(x * 639 / 800 + 0.5)), static_cast<int>(std::floor((600 - y) * 479 / 600 + 0.5))};
}

// A display that reads the keys of the pipe and keeps every screen that
// the program waited on.
class RecordingDisplay : public platform::GraphicsDisplay {
 public:
  explicit RecordingDisplay(platform::Keyboard& keyboard) : keyboard_(keyboard) {}
  void enterGraphicsMode(const platform::GraphicsScreen&) override { ++graphicsSwitches; }
  void enterTextMode() override { ++textSwitches; }
  platform::KeyEvent readKey(const platform::GraphicsScreen& screen) override {
    screens.push_back(screen);
    return keyboard_.readKey();
  }
  void discardTyped() override {}

  // The finished drawings: for every cleared screen on which lines were
  // drawn, the screen at the first wait for a key.
  std::vector<const platform::GraphicsScreen*> drawings() const {
    std::vector<const platform::GraphicsScreen*> finished;
    for (const platform::GraphicsScreen& s : screens) {
      if (s.hasLines() && (finished.empty() || finished.back()->drawing() != s.drawing())) finished.push_back(&s);
    }
    return finished;
  }

  std::vector<platform::GraphicsScreen> screens;
  int graphicsSwitches = 0;
  int textSwitches = 0;

 private:
  platform::Keyboard& keyboard_;
};

// One plot run in process on the model files of the current directory,
// with the keys typed in advance; the input ends after them.
struct PlotRun {
  explicit PlotRun(const std::string& keys) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    ::close(fds[1]);
    readEnd = fds[0];
    keyboard = std::make_unique<platform::Keyboard>(readEnd);
    display = std::make_unique<RecordingDisplay>(*keyboard);
    state = std::make_unique<PlotState>(text, *keyboard, *display, out);
  }
  ~PlotRun() { ::close(readEnd); }

  // Runs the plot; a run-time error on the text screen comes out of it.
  void run() { RunPlot(*state); }

  const platform::GraphicsScreen& lastScreen() const { return display->screens.back(); }

  std::ostringstream out;
  platform::TextScreen text{out};
  int readEnd = -1;
  std::unique_ptr<platform::Keyboard> keyboard;
  std::unique_ptr<RecordingDisplay> display;
  std::unique_ptr<PlotState> state;
};

// The text of columns from..to of a text row of the graphics screen.
inline std::string RowText(const platform::GraphicsScreen& screen, int row, int from = 1, int to = 80) {
  std::string text;
  for (int c = from; c <= to; ++c) text.push_back(screen.cell(row, c).character);
  return text;
}

// The pixels of the screen in a colour, outside the text rows from row on.
inline std::vector<platform::PixelPoint> PixelsOfColour(const platform::GraphicsScreen& screen, int colour,
                                                        int belowRow = 31) {
  std::vector<platform::PixelPoint> found;
  for (int y = 0; y < (belowRow - 1) * 16 && y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (screen.pixel(x, y) == colour) found.push_back({x, y});
    }
  }
  return found;
}

}  // namespace frame::draw::test_support
