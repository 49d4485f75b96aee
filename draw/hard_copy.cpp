// The printer copy of a drawing: the caption, and the screen read back
// point by point into 8-dot bit-image bands for a dot-matrix printer.
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "draw/plot.h"
#include "platform/terminal/printer_device.h"
#include "shared/buffered_file.h"

namespace frame::draw {

namespace {
constexpr int kTextRow = 30;
constexpr char ESC = 27;
constexpr int kColumns = 640;
// The copy's text buffer, and how much of it goes out at once.
constexpr std::size_t kBufferLength = 255;
constexpr std::size_t kSendLength = 252;
constexpr const char* kScratchFile = "GRAPHIC.TMP";
const char* const kAxisNames[] = {"-x = ", "-y = ", "-z = "};

// The copy's scratch file: opened (created when absent) at the start and
// deleted at the end; its record is the copy's buffer, the file itself is
// never written.
class CopyScratchFile {
 public:
  CopyScratchFile() {
    bool created = false;
    fd_ = OpenFileDescriptor(kScratchFile, OpenStatus::Unknown, created);
  }
  ~CopyScratchFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  CopyScratchFile(const CopyScratchFile&) = delete;
  CopyScratchFile& operator=(const CopyScratchFile&) = delete;

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  static void remove() {
    std::error_code error;
    std::filesystem::remove(kScratchFile, error);
    if (error) throw RunTimeError(code::kAccessDenied, Statement::Close, kScratchFile);
  }

 private:
  int fd_ = -1;
};
}  // namespace

std::string HardCopyCaption(const AxisDirections& directions) {
  std::string caption;
  for (int k = 0; k < 3; ++k) {
    caption += "  ";
    caption += '\xED';  // the Greek phi of code page 437
    caption += kAxisNames[k];
    caption += ConsoleNumber(directions[static_cast<std::size_t>(k)] * DEG);
  }
  return caption;
}

void RequestHardCopy(PlotState& state) {
  platform::GraphicsScreen& screen = state.screen;
  screen.locate(kTextRow, 1);
  screen.write(std::string(40, ' '));
  screen.locate(kTextRow, 1);
  screen.colour(kPlotColour);
  screen.write(HardCopyCaption(state.captionDirections));
  PrintScreenDump(state, 599, 1);
  screen.locate(kTextRow, 1);
  screen.write(std::string(60, ' '));
}

std::uint8_t ColumnByte(const platform::GraphicsScreen& screen, int x, int y) {
  int value = 0;
  for (int r = 0; r < 8; ++r) {
    if (screen.point(x, y - r) != 0) value += 1 << (7 - r);
  }
  return static_cast<std::uint8_t>(value);
}

std::uint8_t PrinterByte(std::uint8_t columnByte) { return columnByte == 10 ? 4 : columnByte == 12 ? 8 : columnByte; }

void PrintScreenDump(PlotState& state, int topRow, int bottomLimit) {
  // The line-printer channel: the same printer as "LPT1:".
  platform::PrinterDevice printer("PRN");
  printer.write(std::string{ESC, '@'});
  // The model files are closed before the devices are opened.
  state.jointFile.reset();
  state.memberFile.reset();
  platform::PrinterDevice lpt("LPT1:");
  CopyScratchFile scratch;
  std::string buffer;
  buffer.reserve(kBufferLength);
  lpt.write(std::string{ESC, '3', 24});
  for (int y = topRow; y >= bottomLimit; y -= 8) {
    lpt.write(std::string{ESC, '*', 4, static_cast<char>(128), 2});
    buffer.clear();
    for (int x = 0; x < kColumns; ++x) {
      buffer.push_back(static_cast<char>(PrinterByte(ColumnByte(state.screen, x, y))));
      if (buffer.size() == kSendLength) {
        lpt.write(buffer);
        buffer.clear();
      }
    }
    lpt.write(buffer);
  }
  lpt.write(std::string{ESC, '@', '\r', '\n'});
  lpt.close();
  scratch.close();
  printer.write("\f\r\n");
  printer.close();
  CopyScratchFile::remove();
}

}  // namespace frame::draw
