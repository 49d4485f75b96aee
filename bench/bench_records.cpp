// Times the record layer: 100,000 joint records written to a text file and
// read back through the typed model records, several rounds, with a check of
// every value read back.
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "bench-records-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path directory = pattern;
  fs::current_path(directory);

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
    std::printf("write          best %8.2f ms   median %8.2f ms\n", *std::min_element(writes.begin(), writes.end()),
                Median(writes));
    std::printf("read           best %8.2f ms   median %8.2f ms\n", *std::min_element(reads.begin(), reads.end()),
                Median(reads));
    std::printf("write + read   best %8.2f ms   median %8.2f ms   (goal < 50 ms)\n",
                *std::min_element(totals.begin(), totals.end()), Median(totals));
    std::printf("values read back: %s\n", status == 0 ? "all equal" : "DIFFER");
  }
  fs::current_path(directory.parent_path());
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return status;
}
