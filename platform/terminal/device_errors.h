// Run-time error codes of the devices behind the menu programs: the command
// interpreter and the printer. The error halt screen shows them by their
// texts; they extend the codes of shared/run_time_error.h.
#pragma once

#include "shared/run_time_error.h"

namespace frame::platform::code {
// A command could not be started, or its command line is too long.
inline constexpr int kIllegalFunctionCall = 6901;
// The printer refused what was sent to it.
inline constexpr int kDeviceFault = 6902;
// A device failed to read or write.
inline constexpr int kDeviceIoError = 6903;
}  // namespace frame::platform::code
