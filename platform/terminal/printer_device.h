// The printer devices "PRN" and "LPT1:": what is sent to them lands in one
// spool file in the current directory, added after what it already holds,
// so that a user can send it to a real printer or keep it.
#pragma once

#include <string>
#include <string_view>

namespace frame::platform {

// The spool file of the printer, in the current directory.
inline constexpr std::string_view kPrinterSpoolFile = "PRINTER.SPL";

// Whether a name means the printer: PRN, LPT1 or LPT1:, in any case.
bool IsPrinterDevice(std::string_view name);

class PrinterDevice {
 public:
  // Opens the spool file for adding; creates it when absent. Only a plain
  // file of that name in the current directory is written, never what a
  // link of that name points to. Raises RunTimeError (OPEN on the device).
  explicit PrinterDevice(std::string deviceName = "PRN");
  ~PrinterDevice();
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  // Sends bytes to the printer as they are. Raises RunTimeError (WRITE on
  // the device): "Disk full", "Permission denied", "Device I/O error".
  void write(std::string_view bytes);
  void close();

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace frame::platform
