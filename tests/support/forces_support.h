// Helpers for the tests of the results stage: small models written as the
// seven model files, the files of the load stage and the solver written by
// hand through the record layer, and the results of a report read back by
// their columns.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "shared/elim_records.h"
#include "shared/loads_records.h"
#include "shared/model_files.h"
#include "shared/stiff_records.h"
#include "tests/support/scratch_support.h"
#include "tests/support/stiff_models.h"
#include "tests/support/test_support.h"

namespace frame::test_support {

// A model with one steel section (stress points at the corners of a 10 x 12
// box) and one material; joints, members, restraints and loads are the
// caller's.
inline Model SteelModel(const std::string& title) {
  Model model = OneSectionModel(title);
  model.stressPoints = {{{5.0f, 6.0f, -5.0f, 6.0f, -5.0f, -6.0f, 5.0f, -6.0f}}};
  return model;
}

// What the load stage and the solver hand on for one load case: the load
// vector by equation number with its six totals, the fixed-end forces of
// every member, and the displacements of the free equations. Vectors left
// empty are written as zeros of their length.
struct CaseFiles {
  std::vector<float> P;
  std::array<float, 6> PTOT{};
  std::vector<FixedEndForceRecord> fixedEnd;
  std::vector<float> DISP;
};

// Writes "KVTMP.PLD", "KVTMP.SHR" and "KVTMP.STO" for the cases, sized by
// the counts of "KVTMP.G2"; solved gives how many cases the solver solved.
inline void WriteLaterStageFiles(const std::vector<CaseFiles>& cases, std::int32_t NM, int solved = -1) {
  const AnalysisCountsRecord c = ReadAnalysisCounts();
  QuietUnits quiet;
  FileUnit& units = quiet.units;
  units.open(10, kLoadVectorFile, OpenStatus::New, FileKind::Unformatted);
  units.open(8, kFixedEndForceFile, OpenStatus::New, FileKind::Direct, kFixedEndForceRecordLength);
  units.open(1, kDisplacementFile, OpenStatus::New, FileKind::Unformatted);
  std::int64_t record = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const CaseFiles& f = cases[k];
    for (std::int32_t e = 0; e < c.NTOT; ++e) WriteRecord(units.scratch(10), e < std::ssize(f.P) ? f.P[e] : 0.0f);
    for (const float t : f.PTOT) WriteRecord(units.scratch(10), t);
    for (std::int32_t m = 0; m < NM; ++m) {
      WriteRecord(units.direct(8), ++record, m < std::ssize(f.fixedEnd) ? f.fixedEnd[m] : FixedEndForceRecord{});
    }
    if (solved >= 0 && static_cast<int>(k) >= solved) continue;
    for (std::int32_t e = 0; e < c.NEQ; ++e) {
      WriteRecord(units.scratch(1), e < std::ssize(f.DISP) ? f.DISP[e] : DisplacementRecord{0.0f});
    }
  }
}

// A printed value against the expected one: within half a unit of its last
// printed decimal, and a part in 10^5 for the 32-bit arithmetic.
inline void ExpectPrinted(double printed, double expected, int decimals, const std::string& what) {
  const double tolerance = 0.5 * std::pow(10.0, -decimals) + 1e-5 * std::fabs(expected);
  EXPECT_NEAR(printed, expected, tolerance) << what;
}
// A value printed with four significant digits (layout E12.4).
inline void ExpectPrintedE(double printed, double expected, const std::string& what) {
  EXPECT_NEAR(printed, expected, 5e-4 * std::fabs(expected) + 1e-6) << what;
}

// The records of a report without their line ends.
inline std::vector<std::string> ReportRecords(const std::string& bytes) {
  std::vector<std::string> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    records.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return records;
}

// A report field read back: NaN when it holds asterisks.
inline double Field(const std::string& line, std::size_t first, std::size_t width) {
  if (first >= line.size()) return 0.0;
  const std::string text = line.substr(first, width);
  if (text.find('*') != std::string::npos) return std::nan("");
  return std::strtod(text.c_str(), nullptr);
}
inline int IntField(const std::string& line, std::size_t first, std::size_t width) {
  return static_cast<int>(Field(line, first, width));
}

// The results of one load case as the report prints them.
struct CaseResults {
  struct EndForces {
    char mark = ' ';
    int end1 = 0, end2 = 0;  // joint numbers
    std::array<double, 12> FL{};
  };
  struct Stresses {
    int JA = 0, JB = 0;
    std::array<double, 15> SIG{};
  };
  std::map<int, EndForces> endForces;  // by member number
  std::map<int, Stresses> stresses;
  std::map<int, std::array<double, 6>> displacements;  // by joint number
  std::map<int, std::array<double, 6>> reactions;
  std::array<double, 6> reactionTotals{}, appliedTotals{}, summation{};
};

// Reads the result blocks of every load case of a report by their columns.
inline std::map<int, CaseResults> ReadReportResults(const std::string& bytes) {
  enum class Block { None, EndForces, Stresses, Displacements, Reactions, Equilibrium };
  std::map<int, CaseResults> results;
  const std::vector<std::string> records = ReportRecords(bytes);
  Block block = Block::None;
  int loadCase = 0;
  auto six = [](const std::string& line, std::size_t first, std::size_t width) {
    std::array<double, 6> v{};
    for (std::size_t k = 0; k < 6; ++k) v[k] = Field(line, first + width * k, width);
    return v;
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string& r = records[i];
    if (r.find("**** MEMBER END REACTIONS ****") != std::string::npos) block = Block::EndForces;
    if (r.find("*** MEMBER STRESSES ***") != std::string::npos) block = Block::Stresses;
    if (r.find("**** JOINT DISPLACEMENTS ****") != std::string::npos) block = Block::Displacements;
    if (r.find("**** SUPPORT REACTIONS ****") != std::string::npos) block = Block::Reactions;
    if (r.find("**** LOAD EQUILIBRIUM CHECK ****") != std::string::npos) block = Block::Equilibrium;
    if (r.find("**** LOAD CASE NUMBER") != std::string::npos) block = Block::None;
    if (r.find(">> LOAD CASE") != std::string::npos) {
      loadCase = IntField(r, r.find("NO.") + 3, 3);
      continue;
    }
    // A data line has the last digit of its number where the column ends.
    auto digitAt = [&r](std::size_t k) { return k < r.size() && std::isdigit(static_cast<unsigned char>(r[k])); };
    CaseResults& c = results[loadCase];
    switch (block) {
      case Block::EndForces:
        if (digitAt(14)) {
          CaseResults::EndForces& f = c.endForces[IntField(r, 10, 5)];
          const std::string& next = records.at(i + 1);
          f.mark = r[9];
          f.end1 = IntField(r, 22, 5);
          f.end2 = IntField(next, 22, 5);
          for (std::size_t k = 0; k < 6; ++k) {
            f.FL[k] = Field(r, 28 + 12 * k, 12);
            f.FL[6 + k] = Field(next, 28 + 12 * k, 12);
          }
          ++i;
        }
        break;
      case Block::Stresses:
        if (digitAt(12)) {
          CaseResults::Stresses& s = c.stresses[IntField(r, 8, 5)];
          const std::string& next = records.at(i + 1);
          s.JA = IntField(r, 15, 5);
          s.JB = IntField(next, 15, 5);
          for (std::size_t k = 0; k < 7; ++k) s.SIG[k] = Field(r, 20 + 12 * k, 12);
          s.SIG[7] = Field(r, 104, 11);
          for (std::size_t k = 0; k < 6; ++k) s.SIG[8 + k] = Field(next, 32 + 12 * k, 12);
          s.SIG[14] = Field(next, 104, 11);
          ++i;
        }
        break;
      case Block::Displacements:
        if (digitAt(18)) c.displacements[IntField(r, 14, 5)] = six(r, 23, 10);
        break;
      case Block::Reactions:
        if (digitAt(14)) c.reactions[IntField(r, 10, 5)] = six(r, 17, 12);
        break;
      case Block::Equilibrium:
        if (r.rfind("        REACTIONS", 0) == 0) c.reactionTotals = six(r, 21, 12);
        if (r.rfind("        APPLIED LOADS", 0) == 0) c.appliedTotals = six(r, 21, 12);
        if (r.rfind("        SUMMATION", 0) == 0) c.summation = six(r, 21, 12);
        break;
      case Block::None: break;
    }
  }
  return results;
}

// Printed results of one load case against derived values.
inline void ExpectEndForces(const CaseResults& c, int member, const std::array<double, 12>& expected) {
  ASSERT_EQ(c.endForces.count(member), 1u) << "member " << member;
  const std::array<double, 12>& printed = c.endForces.at(member).FL;
  for (std::size_t k = 0; k < 12; ++k) {
    ExpectPrinted(printed[k], expected[k], 3,
                  "member " + std::to_string(member) + " FL(" + std::to_string(k + 1) + ")");
  }
}

inline void ExpectDisplacements(const CaseResults& c, int joint, const std::array<double, 6>& expected) {
  ASSERT_EQ(c.displacements.count(joint), 1u) << "joint " << joint;
  for (std::size_t d = 0; d < 6; ++d) {
    ExpectPrinted(c.displacements.at(joint)[d], expected[d], d < 3 ? 4 : 5,
                  "joint " + std::to_string(joint) + " DOF " + std::to_string(d + 1));
  }
}

inline void ExpectReactions(const CaseResults& c, int joint, const std::array<double, 6>& expected) {
  ASSERT_EQ(c.reactions.count(joint), 1u) << "joint " << joint;
  for (std::size_t d = 0; d < 6; ++d) {
    ExpectPrinted(c.reactions.at(joint)[d], expected[d], 3,
                  "reaction of joint " + std::to_string(joint) + " DOF " + std::to_string(d + 1));
  }
}

// The equilibrium check: reaction totals against the applied totals, and a
// summation of zero within the rounding of the printed totals.
inline void ExpectBalanced(const CaseResults& c, const std::array<double, 6>& applied) {
  for (std::size_t k = 0; k < 6; ++k) {
    ExpectPrinted(c.appliedTotals[k], applied[k], 3, "applied total " + std::to_string(k + 1));
    ExpectPrinted(c.reactionTotals[k], -applied[k], 3, "reaction total " + std::to_string(k + 1));
    EXPECT_LE(std::fabs(c.summation[k]), 0.002 + 1e-5 * std::fabs(applied[k])) << "summation " << k + 1;
  }
}

}  // namespace frame::test_support
