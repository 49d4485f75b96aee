// The benchmark model of the whole analysis run: a 25-storey steel frame of
// 4 x 4 columns on fixed bases, 416 joints and 1000 members, whose 2400 free
// equations have a band of 102 once the joints stand floor by floor, with
// six load cases of gravity, span loads of every kind and joint loads.
//
// Units: inches and kips. Column lines i = 0..3 in X (bays of 360) and
// rows k = 0..3 in Z (bays of 300); level 0 is the ground, levels 1 to 25
// the floors (a first storey of 180, then 144). Joints are numbered level by
// level, row-major within a level (label 100 x level + 4 i + k + 1), so a
// column joins two joints 16 apart: 17 joints of 6 equations give the band
// of 102. Every floor has moment-connected beams along X; along Z the beams
// of the two outer lines are moment-connected and those of the two inner
// lines are simple spans (moment about local z released at both ends).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/file_unit.h"
#include "shared/model_files.h"

namespace frame::analysis_model {

inline constexpr int kLines = 4;    // column lines in X
inline constexpr int kRows = 4;     // column rows in Z
inline constexpr int kFloors = 25;  // levels above the ground
inline constexpr int kPerLevel = kLines * kRows;

inline constexpr float kBayX = 360.0f;
inline constexpr float kBayZ = 300.0f;
inline constexpr float kFirstStorey = 180.0f;
inline constexpr float kStorey = 144.0f;

// Counts that the shape gives.
inline constexpr std::int32_t kJoints = kPerLevel * (kFloors + 1);                               // 416
inline constexpr std::int32_t kColumns = kPerLevel * kFloors;                                    // 400
inline constexpr std::int32_t kBeams = ((kLines - 1) * kRows + kLines * (kRows - 1)) * kFloors;  // 600
inline constexpr std::int32_t kMembers = kColumns + kBeams;                                      // 1000
inline constexpr std::int32_t kFreeEquations = 6 * (kJoints - kPerLevel);                        // 2400
inline constexpr std::int32_t kBand = 6 * (kPerLevel + 1);                                       // 102
inline constexpr std::int32_t kLoadCases = 6;

enum Section : std::int32_t { kColumn = 1, kXBeam = 2, kZBeam = 3 };
inline constexpr std::int32_t kSteel = 1;

namespace detail {

inline std::int32_t Label(int level, int i, int k) { return 100 * level + kRows * i + k + 1; }

inline float LevelY(int level) { return level == 0 ? 0.0f : kFirstStorey + kStorey * static_cast<float>(level - 1); }

// A neighbour inside the plan for a member's Z-axis joint.
inline int Beside(int n, int count) { return n + 1 < count ? n + 1 : n - 1; }

inline void AddSpanLoads(LoadCase& lc, const std::vector<std::int32_t>& members, std::int32_t ITYPE, char DIR, float W1,
                         float W2, float X1, float X2) {
  for (const std::int32_t mno : members) lc.spanLoads.push_back({mno, ITYPE, DIR, W1, W2, X1, X2});
}

}  // namespace detail

// The model in memory.
inline Model AnalysisModel() {
  using detail::Label;
  Model model;
  model.titles = {"BENCHMARK MODEL: 25-STOREY STEEL FRAME, 4 X 4 COLUMNS", "416 JOINTS, 1000 MEMBERS, SIX LOAD CASES"};
  for (int level = 0; level <= kFloors; ++level) {
    for (int i = 0; i < kLines; ++i) {
      for (int k = 0; k < kRows; ++k) {
        const std::int32_t position = static_cast<std::int32_t>(model.joints.size()) + 1;
        model.joints.push_back({Label(level, i, k), kBayX * static_cast<float>(i), detail::LevelY(level),
                                kBayZ * static_cast<float>(k), position});
      }
    }
  }

  // Storey by storey: the columns below the floor, then its beams.
  std::vector<std::int32_t> xBeams, zBeams, roofBeams, columnsOfFace;
  auto member = [&model](std::int32_t JA, std::int32_t JB, std::int32_t JZ, std::int32_t MSEC, std::int32_t IPIN1,
                         std::int32_t IPIN2) {
    const std::int32_t MNO = static_cast<std::int32_t>(model.members.size()) + 1;
    model.members.push_back({MNO, JA, JB, JZ, MSEC, kSteel, IPIN1, IPIN2, 0.0f, 0.0f});
    return MNO;
  };
  for (int level = 1; level <= kFloors; ++level) {
    for (int i = 0; i < kLines; ++i) {
      for (int k = 0; k < kRows; ++k) {
        const std::int32_t mno = member(Label(level - 1, i, k), Label(level, i, k),
                                        Label(level - 1, detail::Beside(i, kLines), k), kColumn, 0, 0);
        if (i == 0) columnsOfFace.push_back(mno);
      }
    }
    for (int k = 0; k < kRows; ++k) {
      for (int i = 0; i + 1 < kLines; ++i) {
        const std::int32_t mno =
            member(Label(level, i, k), Label(level, i + 1, k), Label(level, i, detail::Beside(k, kRows)), kXBeam, 0, 0);
        (level == kFloors ? roofBeams : xBeams).push_back(mno);
      }
    }
    for (int i = 0; i < kLines; ++i) {
      const bool simple = i != 0 && i != kLines - 1;
      for (int k = 0; k + 1 < kRows; ++k) {
        zBeams.push_back(member(Label(level, i, k), Label(level, i, k + 1), Label(level, detail::Beside(i, kLines), k),
                                kZBeam, simple ? 1 : 0, simple ? 1 : 0));
      }
    }
  }

  // Sections: SECNO, AREA, IX, IY, IZ and the stress points at the flange
  // tips, half width along local z and half depth along local y.
  struct SectionData {
    std::int32_t SECNO;
    float AREA, IX, IY, IZ, halfWidth, halfDepth;
  };
  for (const SectionData& d : {SectionData{kColumn, 26.5f, 4.06f, 362.0f, 999.0f, 7.3f, 7.0f},
                               SectionData{kXBeam, 14.7f, 1.24f, 40.1f, 800.0f, 3.75f, 9.0f},
                               SectionData{kZBeam, 11.8f, 0.794f, 28.9f, 518.0f, 3.5f, 8.0f}}) {
    model.sections.push_back({d.SECNO, d.AREA, d.IX, d.IY, d.IZ});
    const float z = d.halfWidth, y = d.halfDepth;
    model.stressPoints.push_back({{z, y, -z, y, -z, -y, z, -y}});
  }
  model.materials = {{kSteel, 29000.0f, 11200.0f, 0.3f, 0.000283f, 50.0f}};
  for (int i = 0; i < kLines; ++i) {
    for (int k = 0; k < kRows; ++k) model.restraints.push_back({Label(0, i, k), {1, 2, 3, 4, 5, 6}, {}});
  }

  // The beams' local y points up: downward loads are negative along local y.
  LoadCase dead{"DEAD LOAD: SELF WEIGHT AND FLOOR LOADS", {0, 0.0f, -1.0f, 0.0f}, {}, {}};
  detail::AddSpanLoads(dead, xBeams, 2, 'Y', -0.1f, -0.1f, 0.0f, 1.0f);
  detail::AddSpanLoads(dead, zBeams, 2, 'Y', -0.05f, -0.05f, 0.0f, 1.0f);
  detail::AddSpanLoads(dead, roofBeams, 2, 'Y', -0.06f, -0.06f, 0.0f, 1.0f);

  LoadCase live{"LIVE LOAD ON THE FLOORS, PLANT ON THE ROOF", {}, {}, {}};
  detail::AddSpanLoads(live, xBeams, 2, 'Y', -0.08f, -0.08f, 0.0f, 1.0f);
  detail::AddSpanLoads(live, roofBeams, 1, 'Y', -12.0f, 0.0f, 0.4f, 0.0f);

  LoadCase windX{"WIND ALONG X ON THE FACE OF LINE 0", {}, {}, {}};
  LoadCase windZ{"WIND ALONG Z ON THE FACE OF ROW 0", {}, {}, {}};
  for (int level = 1; level <= kFloors; ++level) {
    const float top = level == kFloors ? 0.5f : 1.0f;
    for (int k = 0; k < kRows; ++k) windX.nodalLoads.push_back({Label(level, 0, k), 2.0f * top, 0, 0, 0, 0, 0});
    for (int i = 0; i < kLines; ++i) windZ.nodalLoads.push_back({Label(level, i, 0), 0, 0, 2.4f * top, 0, 0, 0});
  }
  detail::AddSpanLoads(windX, columnsOfFace, 2, 'Z', 0.01f, 0.01f, 0.0f, 1.0f);

  LoadCase concentrated{"POINT LOADS ON THE X BEAMS, LINEAR LOADS ON THE Z BEAMS", {}, {}, {}};
  detail::AddSpanLoads(concentrated, xBeams, 1, 'Y', -5.0f, 0.0f, 0.5f, 0.0f);
  detail::AddSpanLoads(concentrated, zBeams, 3, 'Y', 0.0f, -0.09f, 0.1f, 0.9f);

  LoadCase combined{"SELF WEIGHT WITH A NOTIONAL SWAY, FLOOR LOADS AND WIND", {0, 0.02f, -1.2f, 0.0f}, {}, {}};
  detail::AddSpanLoads(combined, xBeams, 2, 'Y', -0.14f, -0.14f, 0.0f, 1.0f);
  for (int level = 1; level <= kFloors; ++level) {
    for (int k = 0; k < kRows; ++k) combined.nodalLoads.push_back({Label(level, 0, k), 1.2f, 0, 0, 0, 0, 0});
  }

  model.loadCases = {dead, live, windX, windZ, concentrated, combined};
  model.size = {static_cast<std::int32_t>(model.joints.size()),
                static_cast<std::int32_t>(model.members.size()),
                static_cast<std::int32_t>(model.sections.size()),
                static_cast<std::int32_t>(model.materials.size()),
                static_cast<std::int32_t>(model.restraints.size()),
                0,
                0};
  return model;
}

// Writes the seven model files into the current directory.
inline void WriteAnalysisModel(FileUnit& units) { WriteModel(units, AnalysisModel()); }

}  // namespace frame::analysis_model
