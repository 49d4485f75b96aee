// Times the record layer: 100,000 joint records written to a text file and
// read back through the typed model records, several rounds, with a check of
// every value read back; then a direct file of 4-byte records used as the
// stiffness stage uses its band and support-coupling files, against writing
// the same bytes through the page cache.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/program_timing.h"
#include "shared/file_unit.h"
#include "shared/model_files.h"
#include "shared/run_time_error.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kRounds = 9;
constexpr int kUnit = 7;
constexpr const char* kFileName = "BENCH.NOD";

// Values that layout (I5,3F10.3,I5) keeps exactly: labels of at most four
// digits and co-ordinates in eighths, so that a read gives back the float
// that was written.
frame::JointRecord JointNumber(int i) {
  frame::JointRecord j;
  j.NODEID = 1 + i % 9999;
  j.X = static_cast<float>((i * 37) % 80000 - 40000) / 8.0f;
  j.Y = static_cast<float>(i % 1000) * 0.125f;
  j.Z = -static_cast<float>(i % 7919) * 0.5f;
  j.JSEQ = 1 + (i * 7) % 9999;
  return j;
}

bool Same(const frame::JointRecord& a, const frame::JointRecord& b) {
  return a.NODEID == b.NODEID && a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.JSEQ == b.JSEQ;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

constexpr std::int64_t kDirectRecords = 1'250'000;  // 5 MB, a support-coupling file at capacity
constexpr int kDirectUnit = 8;
constexpr const char* kDirectName = "BENCH.DIR";

// A direct file of 4-byte records as a stage uses one: zero fill of every
// record, read-add-writes in short runs spread over the file, close; then
// open again and read every record in order. Returns false when a value read
// back differs from what was added.
bool UseDirectFile(frame::FileUnit& units, double& assemble, double& readBack) {
  const auto start = std::chrono::steady_clock::now();
  units.open(kDirectUnit, kDirectName, frame::OpenStatus::New, frame::FileKind::Direct, 4);
  frame::DirectRecordFile& file = units.direct(kDirectUnit);
  file.writeZeros(1, kDirectRecords);
  for (std::int64_t run = 0; run < 25'000; ++run) {
    const std::int64_t first = 1 + (run * 7919) % (kDirectRecords - 12);
    for (std::int64_t r = first; r < first + 12; ++r) file.writeFloat(r, file.readFloat(r) + 1.0f);
  }
  units.close(kDirectUnit);
  const auto written = std::chrono::steady_clock::now();

  units.open(kDirectUnit, kDirectName, frame::OpenStatus::Unknown, frame::FileKind::Direct, 4);
  // Column sums over rows of 3,600 records, as the support-displacement
  // loads read the support-coupling file.
  std::vector<float> columns(3600, 0.0f);
  frame::DirectRecordFile& again = units.direct(kDirectUnit);
  for (std::int64_t r = 1; r <= kDirectRecords; ++r) columns[static_cast<std::size_t>(r % 3600)] += again.readFloat(r);
  double sum = 0.0;
  for (const float c : columns) sum += c;
  units.close(kDirectUnit);
  const auto read = std::chrono::steady_clock::now();
  std::filesystem::remove(kDirectName);
  assemble = Milliseconds(written - start);
  readBack = Milliseconds(read - written);
  return sum == 25'000.0 * 12;
}

// The same bytes written to a new file in 64 KiB writes and closed.
double WriteDirectBytes() {
  const std::vector<char> chunk(1 << 16, 0);
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(kDirectName, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return -1.0;
  for (std::int64_t at = 0; at < 4 * kDirectRecords;) {
    const ssize_t put = ::write(fd, chunk.data(), std::min<std::size_t>(chunk.size(), 4 * kDirectRecords - at));
    if (put <= 0) break;
    at += put;
  }
  ::close(fd);
  const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
  std::filesystem::remove(kDirectName);
  return ms;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  namespace bench = frame::bench;
  const fs::path directory = bench::EnterNewDirectory("bench-records");
  if (directory.empty()) return 1;

  std::vector<frame::JointRecord> expected;
  expected.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) expected.push_back(JointNumber(i));

  // The console is never written: records go to the file unit only.
  std::ostringstream screen;
  std::istringstream keys;
  frame::ConsoleUnit console(screen, keys);
  std::vector<double> writes, reads, totals;
  int status = 0;
  try {
    for (int round = 0; round < kRounds; ++round) {
      frame::FileUnit units(console);
      const auto start = std::chrono::steady_clock::now();
      units.open(kUnit, kFileName, frame::OpenStatus::Unknown);
      for (const frame::JointRecord& j : expected) frame::model_records::Write(units, kUnit, j);
      units.close(kUnit);
      const auto written = std::chrono::steady_clock::now();

      std::vector<frame::JointRecord> back(kRecords);
      units.open(kUnit, kFileName, frame::OpenStatus::Old);
      for (frame::JointRecord& j : back) frame::model_records::Read(units, kUnit, j);
      units.close(kUnit);
      const auto read = std::chrono::steady_clock::now();

      for (int i = 0; i < kRecords; ++i) {
        if (!Same(back[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)])) {
          std::fprintf(stderr, "record %d read back differs\n", i + 1);
          status = 1;
          break;
        }
      }
      writes.push_back(Milliseconds(written - start));
      reads.push_back(Milliseconds(read - written));
      totals.push_back(Milliseconds(read - start));
    }
  } catch (const frame::RunTimeError& error) {
    std::fprintf(stderr, "run-time error: %s\n", error.what());
    status = 1;
  }

  if (!totals.empty()) {
    const auto fileSize = fs::file_size(directory / kFileName);
    std::printf("%d joint records, %ju bytes, %zu rounds\n", kRecords, static_cast<std::uintmax_t>(fileSize),
                totals.size());
    std::printf("write          best %8.2f ms   median %8.2f ms\n", bench::Best(writes), bench::Median(writes));
    std::printf("read           best %8.2f ms   median %8.2f ms\n", bench::Best(reads), bench::Median(reads));
    std::printf("write + read   best %8.2f ms   median %8.2f ms   (goal < 50 ms)\n", bench::Best(totals),
                bench::Median(totals));
    std::printf("values read back: %s\n", status == 0 ? "all equal" : "DIFFER");
  }

  std::vector<double> assembles, readBacks, rawWrites;
  try {
    for (int round = 0; round < kRounds && status == 0; ++round) {
      frame::FileUnit units(console);
      double assemble = 0.0, readBack = 0.0;
      if (!UseDirectFile(units, assemble, readBack)) {
        std::fprintf(stderr, "direct file: the sums read back differ\n");
        status = 1;
      }
      assembles.push_back(assemble);
      readBacks.push_back(readBack);
      rawWrites.push_back(WriteDirectBytes());
    }
  } catch (const frame::RunTimeError& error) {
    std::fprintf(stderr, "run-time error: %s\n", error.what());
    status = 1;
  }
  if (!assembles.empty()) {
    std::printf("direct file of %lld 4-byte records, %zu rounds\n", static_cast<long long>(kDirectRecords),
                assembles.size());
    std::printf("zero fill, 300,000 read-add-writes, close   best %8.2f ms   median %8.2f ms\n", bench::Best(assembles),
                bench::Median(assembles));
    std::printf("open, read every record, close             best %8.2f ms   median %8.2f ms\n", bench::Best(readBacks),
                bench::Median(readBacks));
    std::printf("the same bytes written in 64 KiB writes    best %8.2f ms   median %8.2f ms\n", bench::Best(rawWrites),
                bench::Median(rawWrites));
  }
  bench::RemoveDirectory(directory);
  return status;
}
