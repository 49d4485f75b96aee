// KVDRAW's printer copy: the printer stream byte for byte against a scan
// of the screen worked out from the pixels, the translation of 10 and 12,
// the caption, "GRAPHIC.TMP" and a printer that refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "draw/plot.h"
#include "platform/terminal/printer_device.h"
#include "tests/support/draw_support.h"
#include "tests/support/test_support.h"

namespace frame::draw {
namespace {

using frame::test_support::FileBytes;
using frame::test_support::ScratchDirectory;
using frame::test_support::WriteFile;
using test_support::PlotRun;
using test_support::RowText;
using test_support::WorldPixel;
using test_support::WriteModel;

const std::string kSpool(platform::kPrinterSpoolFile);

// The stream for a screen, from its pixels: bands of world rows 599 - 8b
// down, eight rows each, bit 7 the top row; world columns 0 to 639; each
// world point on the pixel the window's rule gives.
std::string ExpectedStream(const platform::GraphicsScreen& screen) {
  std::string stream =
      "\x1b@\x1b"
      "3\x18";
  for (int b = 0; b < 75; ++b) {
    stream += "\x1b*\x04\x80\x02";
    for (int x = 0; x < 640; ++x) {
      int byte = 0;
      for (int r = 0; r < 8; ++r) {
        const platform::PixelPoint p = WorldPixel(x, 599 - 8 * b - r);
        if (screen.pixel(p.x, p.y) != 0) byte |= 0x80 >> r;
      }
      stream.push_back(static_cast<char>(byte == 10 ? 4 : byte == 12 ? 8 : byte));
    }
  }
  return stream + "\x1b@\r\n" + "\f\r\n";
}

// A state with its plot screen set, for the dump alone.
struct DumpRun : PlotRun {
  DumpRun() : PlotRun("") { SetPlotScreen(*state); }
  platform::GraphicsScreen& screen() { return state->screen; }
};

TEST(PlotHardCopy, AnEmptyScreenIs75BandsOfZeroBytes) {
  ScratchDirectory scratch;
  DumpRun run;
  PrintScreenDump(*run.state, 599, 1);
  const std::string spool = FileBytes(kSpool);
  ASSERT_EQ(spool.size(), 2u + 3 + 75 * 645 + 4 + 3);
  EXPECT_EQ(spool.substr(0, 5), std::string("\x1b@\x1b"
                                            "3\x18"));
  for (int b = 0; b < 75; ++b) {
    const std::string band = spool.substr(5 + 645 * static_cast<std::size_t>(b), 645);
    EXPECT_EQ(band.substr(0, 5), std::string("\x1b*\x04\x80\x02", 5)) << b;
    EXPECT_EQ(band.substr(5), std::string(640, '\0')) << b;
  }
  EXPECT_EQ(spool.substr(5 + 75 * 645), std::string("\x1b@\r\n\f\r\n"));
  EXPECT_FALSE(std::filesystem::exists("GRAPHIC.TMP"));
}

TEST(PlotHardCopy, TheStreamIsTheScreenByteForByte) {
  ScratchDirectory scratch;
  DumpRun run;
  platform::GraphicsScreen& screen = run.screen();
  screen.line(10, 590, 630, 15, 14);
  screen.line(0, 300, 800, 300, 9);  // reaches past world x 639
  screen.line(100, 599, 100, 0, 2);
  screen.locate(30, 1);
  screen.write(HardCopyCaption({0, 0, 0}));
  PrintScreenDump(*run.state, 599, 1);
  EXPECT_EQ(FileBytes(kSpool), ExpectedStream(screen));
}

// A band whose rows r0, r1, ... of the band fall on pixel rows of their
// own, and the pixel row of each.
std::vector<int> PixelRowsOfBand(int b) {
  std::vector<int> rows;
  for (int r = 0; r < 8; ++r) rows.push_back(WorldPixel(0, 599 - 8 * b - r).y);
  return rows;
}

TEST(PlotHardCopy, TenGoesAsFourAndTwelveAsEight) {
  EXPECT_EQ(PrinterByte(10), 4);
  EXPECT_EQ(PrinterByte(12), 8);
  for (const int same : {0, 4, 8, 11, 13, 255}) EXPECT_EQ(PrinterByte(static_cast<std::uint8_t>(same)), same);

  ScratchDirectory scratch;
  DumpRun run;
  platform::GraphicsScreen& screen = run.screen();
  // A band in which rows 4, 5, 6 and 7 each have a pixel row of their own.
  int band = -1;
  std::vector<int> rows;
  for (int b = 0; b < 75 && band < 0; ++b) {
    rows = PixelRowsOfBand(b);
    if (rows[3] != rows[4] && rows[4] != rows[5] && rows[5] != rows[6] && rows[6] != rows[7]) band = b;
  }
  ASSERT_GE(band, 0);
  // Column bytes 10 (dots 8 and 2), 12 (dots 8 and 4) and 13 (8, 4 and 1)
  // at world columns 100, 200 and 300.
  auto dots = [&](int x, std::initializer_list<int> bandRows) {
    for (const int r : bandRows) screen.setPixel(WorldPixel(x, 0).x, rows[static_cast<std::size_t>(r)], 15);
  };
  dots(100, {4, 6});
  dots(200, {4, 5});
  dots(300, {4, 5, 7});
  const int top = 599 - 8 * band;
  EXPECT_EQ(ColumnByte(screen, 100, top), 10);
  EXPECT_EQ(ColumnByte(screen, 200, top), 12);
  EXPECT_EQ(ColumnByte(screen, 300, top), 13);
  PrintScreenDump(*run.state, 599, 1);
  const std::string spool = FileBytes(kSpool);
  const std::size_t bandStart = 5 + 645 * static_cast<std::size_t>(band) + 5;
  EXPECT_EQ(spool[bandStart + 100], 4);
  EXPECT_EQ(spool[bandStart + 200], 8);
  EXPECT_EQ(spool[bandStart + 300], 13);
  EXPECT_EQ(spool, ExpectedStream(screen));
}

TEST(PlotHardCopy, TheRightFifthIsNotOnPaperTheTriadIs) {
  ScratchDirectory scratch;
  DumpRun run;
  platform::GraphicsScreen& screen = run.screen();
  screen.line(700, 100, 700, 500, 14);
  PrintScreenDump(*run.state, 599, 1);
  EXPECT_EQ(FileBytes(kSpool), ExpectedStream(platform::GraphicsScreen{}));
  std::filesystem::remove(kSpool);
  DrawAxisTriad(*run.state, 0, 0, 0);
  PrintScreenDump(*run.state, 599, 1);
  const std::string spool = FileBytes(kSpool);
  // The band of world rows 31 to 24 holds the x axis at y = 30 from x 30 on.
  const std::size_t band = (599 - 31) / 8;
  EXPECT_NE(spool[5 + 645 * band + 5 + 40], 0);
}

TEST(PlotHardCopy, AnEarlierScratchFileIsGoneAfterTheCopy) {
  ScratchDirectory scratch;
  WriteFile("GRAPHIC.TMP", std::string(1000, 'x'));
  DumpRun run;
  PrintScreenDump(*run.state, 599, 1);
  EXPECT_FALSE(std::filesystem::exists("GRAPHIC.TMP"));
  EXPECT_EQ(FileBytes(kSpool).size(), 48387u);
}

TEST(PlotHardCopy, CaptionsShowTheAxisDirectionsInDegrees) {
  EXPECT_EQ(HardCopyCaption({0, 0, 0}), "  \xED-x =  0   \xED-y =  0   \xED-z =  0 ");
  EXPECT_EQ(HardCopyCaption({PI / 2, PI, -PI / 4}), "  \xED-x =  90.00001   \xED-y =  180   \xED-z = -45 ");
}

TEST(PlotHardCopy, APlaneViewPrintsAndReturnsToTheMenu) {
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), {{1, 5}, {2, 6}, {1, 2}, {5, 6}});
  PlotRun run("1p6");
  run.run();
  EXPECT_EQ(run.display->textSwitches, 2);
  // The caption stood on the screen during the copy and was blanked after.
  const std::string spool = FileBytes(kSpool);
  ASSERT_EQ(spool.size(), 48387u);
  EXPECT_EQ(RowText(run.state->screen, 30, 1, 60), std::string(60, ' '));
  // Row 30 is world rows 0 to 12: its band bytes are not all zero.
  bool captionPrinted = false;
  for (std::size_t b = 73; b < 75; ++b) {
    for (std::size_t x = 0; x < 640; ++x) captionPrinted |= spool[5 + 645 * b + 5 + x] != 0;
  }
  EXPECT_TRUE(captionPrinted);
  // The X-Y view's axes: x to the right, y up, z along the view.
  EXPECT_EQ(HardCopyCaption(run.state->captionDirections).substr(0, 9), "  \xED-x =  ");
  EXPECT_NEAR(run.state->captionDirections[0] * DEG, 360, 1e-3);
  EXPECT_FALSE(run.state->jointFile.has_value());
}

TEST(PlotHardCopy, AfterARotatedViewTheCaptionShowsTheDrawnAxes) {
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), {{1, 5}});
  PlotRun run("50\r0\r90\rp6");
  run.run();
  // Typed 0, 0, 90; drawn x up (450 degrees), y to the left (90), z along
  // the view (90).
  EXPECT_NEAR(run.state->captionDirections[0] * DEG, 450, 1e-3);
  EXPECT_NEAR(run.state->captionDirections[1] * DEG, 90, 1e-3);
  EXPECT_NEAR(run.state->captionDirections[2] * DEG, 90, 1e-3);
}

TEST(PlotHardCopy, APrinterThatRefusesHaltsThePlot) {
  ScratchDirectory scratch;
  WriteModel(test_support::BoxJoints(), {{1, 5}});
  std::filesystem::create_directory(kSpool);  // no printer file can be opened
  PlotRun run("1p6");
  run.run();
  EXPECT_NE(run.out.str().find("\r\nDevice fault in module KVDRAW   at address "), std::string::npos)
      << run.out.str().substr(run.out.str().size() - 100);
}

}  // namespace
}  // namespace frame::draw
