// The printer as a spool file in the current directory.
#include "platform/terminal/printer_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/device_errors.h"

namespace frame::platform {

namespace {
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int DeviceErrorCode(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return frame::code::kWriteAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return frame::code::kDiskFull;
    case EIO: return code::kDeviceIoError;
  }
  return code::kDeviceFault;
}
}  // namespace

bool IsPrinterDevice(std::string_view name) {
  std::string upper;
  for (const char c : name) upper.push_back(Upper(c));
  return upper == "PRN" || upper == "LPT1" || upper == "LPT1:";
}

PrinterDevice::PrinterDevice(std::string deviceName) : name_(std::move(deviceName)) {
  const std::string spool(kPrinterSpoolFile);
  fd_ = ::open(spool.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  // A link in the spool file's place (ELOOP) is a device fault.
  if (fd_ < 0) throw RunTimeError(DeviceErrorCode(errno), Statement::Open, name_);
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw RunTimeError(code::kDeviceFault, Statement::Open, name_);
  }
}

PrinterDevice::~PrinterDevice() {
  if (fd_ >= 0) ::close(fd_);
}

void PrinterDevice::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw RunTimeError(DeviceErrorCode(put < 0 ? errno : ENOSPC), Statement::Write, name_);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void PrinterDevice::close() {
  if (fd_ < 0) return;
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && errno != EINTR) throw RunTimeError(DeviceErrorCode(errno), Statement::Close, name_);
}

}  // namespace frame::platform
