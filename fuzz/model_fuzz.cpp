// Fuzz target for the model-file records: any text in the model files, read
// record by record with every reader of the model files (and written back),
// or whole as a model, must end in records or a typed run-time error, never
// in a crash, a hang or a raised floating-point flag.
#include <fcntl.h>
#include <unistd.h>

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shared/file_unit.h"
#include "shared/model_files.h"
#include "shared/record_layout.h"
#include "shared/run_time_error.h"

namespace {

namespace mr = frame::model_records;
using frame::FileUnit;
using frame::IntegerWidth;

constexpr int kIn = 5;
constexpr int kOut = 6;
constexpr const char* kOutFile = "FUZZ.OUT";
constexpr int kMaxRecords = 200;

void CheckFlags() {
  if (fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) != 0) {
    std::fputs("floating-point flag raised\n", stderr);
    std::abort();
  }
}

void WriteFile(const char* name, std::string_view bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (put <= 0) std::abort();
    at += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

// Reads one record from unit kIn and writes it to unit kOut.
using RecordCopy = std::function<void(FileUnit&, IntegerWidth)>;

template <typename Record>
RecordCopy Copy() {
  return [](FileUnit& units, IntegerWidth width) {
    Record record;
    mr::Read(units, kIn, record, width);
    mr::Write(units, kOut, record);
  };
}

template <typename Record, auto Reader>
RecordCopy CopyWith() {
  return [](FileUnit& units, IntegerWidth) {
    Record record;
    Reader(units, kIn, record);
    mr::Write(units, kOut, record);
  };
}

const std::vector<RecordCopy>& Readers() {
  static const frame::RecordLayout sixCounts("(6I5)");
  static const std::vector<RecordCopy> readers = {
      [](FileUnit& units, IntegerWidth width) { mr::WriteCount(units, kOut, mr::ReadCount(units, kIn, width)); },
      [](FileUnit& units, IntegerWidth width) {
        mr::WriteCount(units, kOut, mr::ReadWith<frame::LoadCaseCountRecord>(units, kIn, sixCounts, width).NLC);
      },
      [](FileUnit& units, IntegerWidth) { mr::WriteTitle(units, kOut, mr::ReadTitle(units, kIn)); },
      Copy<frame::ProblemSize>(),
      CopyWith<frame::ProblemSize, mr::ReadProblemSizeWide>(),
      Copy<frame::JointRecord>(),
      [](FileUnit& units, IntegerWidth width) {
        frame::JointRecord joint;
        mr::ReadJointCoordinates(units, kIn, joint, width);
        mr::Write(units, kOut, joint);
      },
      CopyWith<frame::JointRecord, mr::ReadJointPosition>(),
      Copy<frame::BeamElementRecord>(),
      Copy<frame::RigidElementRecord>(),
      [](FileUnit& units, IntegerWidth) {
        const frame::MemberRecord m = mr::ReadMember(units, kIn, false);
        mr::Write(units, kOut, frame::BeamElementRecord{m.MNO, m.JA, m.JB, m.JZ, m.MSEC, m.MMAT, m.IPIN1, m.IPIN2});
      },
      [](FileUnit& units, IntegerWidth) {
        const frame::MemberRecord m = mr::ReadMember(units, kIn, true);
        mr::Write(units, kOut, frame::RigidElementRecord{m.MNO, m.JA, m.JB, m.JZ, m.MSEC, m.MMAT, m.RLEN1, m.RLEN2});
      },
      [](FileUnit& units, IntegerWidth width) {
        frame::MemberRecord member;
        mr::ReadMemberTopology(units, kIn, member, width);
      },
      Copy<frame::SectionRecord>(),
      CopyWith<frame::SectionRecord, mr::ReadSectionForResume>(),
      [](FileUnit& units, IntegerWidth) {
        frame::StressPointRecord points;
        mr::Read(units, kIn, points);
        mr::Write(units, kOut, points);
      },
      Copy<frame::MaterialRecord>(),
      Copy<frame::RestraintRecord>(),
      [](FileUnit& units, IntegerWidth width) {
        frame::RestraintRecord restraint;
        mr::ReadRestraintCode(units, kIn, restraint, width);
        mr::Write(units, kOut, restraint);
      },
      Copy<frame::GravityRecord>(),
      CopyWith<frame::GravityRecord, mr::ReadGravityWide>(),
      Copy<frame::NodalLoadRecord>(),
      Copy<frame::SpanLoadRecord>(),
      CopyWith<frame::SpanLoadRecord, mr::ReadSpanLoadThreeDecimals>(),
  };
  return readers;
}

// The seven files in the order that a model is read.
constexpr const char* kModelFiles[] = {frame::kGeneralFile, frame::kJointFile,    frame::kMemberFile,
                                       frame::kSectionFile, frame::kMaterialFile, frame::kRestraintFile,
                                       frame::kLoadFile};

// The directory of this run, removed at the end.
std::string& WorkDirectory() {
  static std::string directory;
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every run works in a directory of its own.
  std::string pattern = (std::filesystem::temp_directory_path() / "model-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  std::filesystem::current_path(pattern);
  WorkDirectory() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(WorkDirectory(), ignored);
  });
  return 0;
}

// Input: one byte that chooses what is read, then the text of the files.
// Its low seven bits modulo the number of readers + 1 choose: 0 the whole
// model, its seven files separated by NUL bytes in the order they are read;
// n the n-th reader of the table above over one file, record after record
// until an error ends the file, with 16-bit integers when the byte's top
// bit is set and 32-bit ones otherwise.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<RecordCopy>& readers = Readers();
  const std::size_t choice = (data[0] & 0x7F) % (readers.size() + 1);
  const IntegerWidth width = (data[0] & 0x80) != 0 ? IntegerWidth::Bits16 : IntegerWidth::Bits32;

  std::ostringstream screen;
  std::istringstream keys;
  frame::ConsoleUnit console(screen, keys);
  feclearexcept(FE_ALL_EXCEPT);
  if (choice == 0) {
    std::string_view rest = text;
    for (const char* name : kModelFiles) {
      const std::size_t end = rest.find('\0');
      WriteFile(name, rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    FileUnit units(console);
    try {
      (void)frame::ReadModel(units);
    } catch (const frame::RunTimeError&) {
    }
  } else {
    WriteFile(kModelFiles[0], text);
    ::unlink(kOutFile);
    FileUnit units(console);
    units.open(kIn, kModelFiles[0]);
    units.open(kOut, kOutFile);
    try {
      for (int record = 0; record < kMaxRecords; ++record) readers[choice - 1](units, width);
    } catch (const frame::RunTimeError&) {
    }
    units.closeAllQuietly();
  }
  CheckFlags();
  return 0;
}
