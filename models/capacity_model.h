// The full-capacity benchmark model: 600 joints, 1000 members and a band of
// 178 once the joints stand in file order, built in memory and written as
// the seven model files.
//
// The structure is a seventeen-storey steel tower on a one-storey concrete
// podium (units: inches, kips). The tower plan has four column lines in X
// (bays of 288) and four rows in Z (bays of 240); every X-span carries a
// mid-span joint, and one core joint per floor sits between rows 1 and 2 of
// column line 2, tied laterally (X-T and Z-T restrained) to an adjacent core
// that is not modelled. The podium adds nine column lines on the -X side at
// floor 1. Joints are numbered storey by storey; within a floor the tower
// joints run line by line: the four column joints of a line, the core joint
// after line 2, then the four mid-span joints of the bay that follows. Every
// floor holds the same 29 tower joints in the same order, so a column runs
// between two joints 29 apart, with the rest of one floor and the start of
// the next between them: 30 joints of 6 equations, less the two restrained
// equations of the core joint that lies between them, give the band of 178.
//
// Beyond the frame: fully fixed column bases (16 tower, 36 podium), two
// zero-length springs under podium columns, a settlement of one tower base,
// pinned diagonal braces in the end frames of storeys 1 to 11, moment
// releases at the podium-to-tower beams and at the core, rigid end zones on
// the end-frame beams of floors 1 and 2 (the last records of the member
// file), and four roof canopies hung from rigid links. Three load cases:
// dead load (self weight, floor loads, cladding), wind, and roof plant with
// canopy and podium live loads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shared/capacities.h"
#include "shared/file_unit.h"
#include "shared/model_files.h"

namespace frame::capacity_model {

// The shape, as the counts below follow from it.
inline constexpr int kStoreys = 17;        // tower floors 1..17 above the base level 0
inline constexpr int kTowerLines = 4;      // column lines in X
inline constexpr int kRows = 4;            // column rows in Z
inline constexpr int kPodiumLines = 9;     // podium column lines on the -X side
inline constexpr int kBracedStoreys = 11;  // storeys 1..11 carry braces
inline constexpr int kCoreLine = 2;        // the core joint follows this line's columns
inline constexpr int kTowerFloorJoints = kTowerLines * kRows + (kTowerLines - 1) * kRows + 1;  // 29

inline constexpr float kBayX = 288.0f;
inline constexpr float kBayZ = 240.0f;
inline constexpr float kFirstStorey = 180.0f;
inline constexpr float kStorey = 156.0f;
inline constexpr float kLinkOffset = 18.0f;    // master to slave of a canopy link
inline constexpr float kCanopyLength = 96.0f;  // slave to canopy tip
inline constexpr float kSettlement = -0.25f;   // Y-T of the settling tower base
inline constexpr float kEndZone = 0.0375f;     // rigid end zones, fraction of the length

// Sections and materials by number.
enum Section : std::int32_t {
  kLowerColumn = 1,
  kUpperColumn = 2,
  kMainBeam = 3,
  kSecondaryBeam = 4,
  kBrace = 5,
  kCanopy = 6,
  kSpring = 7,
  kPodiumColumn = 8,
  kPodiumBeam = 9,
};
enum Material : std::int32_t { kSteel = 1, kConcrete = 2, kSpringMaterial = 3 };

// The counts that the design gives, derived by hand from the shape above.
inline constexpr std::int32_t kJoints = 600;    // 54 base + 74 floor 1 + 15 x 29 + 37 roof
inline constexpr std::int32_t kMembers = 1000;  // 816 tower + 108 podium + 66 braces + 2 + 4 + 4
inline constexpr std::int32_t kRigidEndMembers = 12;
inline constexpr std::int32_t kFixedJoints = 52;
inline constexpr std::int32_t kRigidLinks = 4;
inline constexpr std::int32_t kRestrainedEquations = 6 * kFixedJoints + 2 * kStoreys;               // 346
inline constexpr std::int32_t kFreeEquations = 6 * (kJoints - kRigidLinks) - kRestrainedEquations;  // 3230
inline constexpr std::int32_t kBand = 6 * (kTowerFloorJoints + 1) - 2;                              // 178
// The model fills the stiffness stage's tables and the solver's widest band.
static_assert(kJoints == capacity::kJoints && kMembers == capacity::kMembers && kBand == capacity::kBand);

namespace detail {

// What a member is, for choosing the members that carry span loads.
enum class Role {
  TowerColumn,
  TowerXBeam,
  EndFrameBeam,
  CoreBeam,
  Brace,
  PodiumColumn,
  PodiumXBeam,
  PodiumZBeam,
  Spring,
  Link,
  Canopy,
};

struct PlacedMember {
  MemberRecord record;
  Role role;
  int level = 0;  // floor of a beam, upper floor of a column or brace
  int line = 0;   // column line (tower: 0..3, podium: 1..9 counted from the tower)
  int row = 0;
};

// Which load cases the model carries: the three of the stiffness stage's
// benchmark, or six cases with gravity and several hundred span loads each
// for the load stage's benchmark.
enum class LoadSet { ThreeCases, SixHeavyCases };

class Builder {
 public:
  explicit Builder(LoadSet loads = LoadSet::ThreeCases) : loads_(loads) {}

  Model build() {
    placeJoints();
    placeMembers();
    Model model;
    model.titles = {"CAPACITY MODEL: 17-STOREY STEEL TOWER ON A CONCRETE PODIUM",
                    "600 JOINTS, 1000 MEMBERS, FOUR CANOPY LINKS, TWO BASE SPRINGS"};
    model.joints = joints_;
    model.IRENUM = 0;
    // Ordinary members first, rigid-end members last; numbered in file order.
    members_.insert(members_.end(), rigidEnd_.begin(), rigidEnd_.end());
    for (std::size_t i = 0; i < members_.size(); ++i) {
      members_[i].record.MNO = static_cast<std::int32_t>(i + 1);
      model.members.push_back(members_[i].record);
    }
    addSections(model);
    addMaterials(model);
    addRestraints(model);
    addLoadCases(model);
    model.size = {static_cast<std::int32_t>(model.joints.size()),     static_cast<std::int32_t>(model.members.size()),
                  static_cast<std::int32_t>(model.sections.size()),   static_cast<std::int32_t>(model.materials.size()),
                  static_cast<std::int32_t>(model.restraints.size()), 0,
                  static_cast<std::int32_t>(rigidEnd_.size())};
    return model;
  }

 private:
  static float LevelY(int level) { return level == 0 ? 0.0f : kFirstStorey + kStorey * static_cast<float>(level - 1); }
  static float TowerX(int line) { return kBayX * static_cast<float>(line); }
  static float PodiumX(int line) { return -kBayX * static_cast<float>(line); }
  static float RowZ(int row) { return kBayZ * static_cast<float>(row); }

  // Appends a joint to its level; its label is 100 x level + its position
  // in the level, so labels differ from file positions.
  std::int32_t joint(int level, float x, float y, float z) {
    if (level != currentLevel_) {
      currentLevel_ = level;
      positionInLevel_ = 0;
    }
    ++positionInLevel_;
    JointRecord j;
    j.NODEID = 100 * level + positionInLevel_;
    j.X = x;
    j.Y = y;
    j.Z = z;
    j.JSEQ = static_cast<std::int32_t>(joints_.size() + 1);
    joints_.push_back(j);
    return j.NODEID;
  }

  void towerFloor(int level) {
    const float y = LevelY(level);
    for (int line = 0; line < kTowerLines; ++line) {
      for (int row = 0; row < kRows; ++row) column_[level][line][row] = joint(level, TowerX(line), y, RowZ(row));
      if (line == kCoreLine) core_[level] = joint(level, TowerX(line), y, 0.5f * (RowZ(1) + RowZ(2)));
      if (line + 1 < kTowerLines) {
        for (int row = 0; row < kRows; ++row) {
          mid_[level][line][row] = joint(level, TowerX(line) + 0.5f * kBayX, y, RowZ(row));
        }
      }
    }
  }

  void placeJoints() {
    // Level 0: the tower bases, the podium bases, then the free feet of the
    // two spring-supported podium columns (last, next to floor 1).
    for (int line = 0; line < kTowerLines; ++line) {
      for (int row = 0; row < kRows; ++row) column_[0][line][row] = joint(0, TowerX(line), 0.0f, RowZ(row));
    }
    for (int line = kPodiumLines; line >= 1; --line) {
      for (int row = 0; row < kRows; ++row) podiumBase_[line][row] = joint(0, PodiumX(line), 0.0f, RowZ(row));
    }
    for (std::size_t s = 0; s < kSpringRows.size(); ++s) {
      springFoot_[s] = joint(0, PodiumX(kPodiumLines), 0.0f, RowZ(kSpringRows[s]));
    }
    // Floor 1: the podium, far line first, each line followed by the
    // mid-span joint on row 1 of the bay towards the tower; then the tower.
    const float y1 = LevelY(1);
    for (int line = kPodiumLines; line >= 1; --line) {
      for (int row = 0; row < kRows; ++row) podium_[line][row] = joint(1, PodiumX(line), y1, RowZ(row));
      podiumMid_[line] = joint(1, PodiumX(line) + 0.5f * kBayX, y1, RowZ(1));
    }
    for (int level = 1; level <= kStoreys; ++level) towerFloor(level);
    // Roof: after the tower joints, slave and tip of each canopy on line 3.
    const float yRoof = LevelY(kStoreys);
    for (int row = 0; row < kRows; ++row) {
      const float x = TowerX(kTowerLines - 1) + kLinkOffset;
      slave_[row] = joint(kStoreys, x, yRoof, RowZ(row));
      tip_[row] = joint(kStoreys, x + kCanopyLength, yRoof, RowZ(row));
    }
  }

  void member(std::vector<PlacedMember>& into, Role role, int level, int line, int row, std::int32_t JA,
              std::int32_t JB, std::int32_t JZ, std::int32_t MSEC, std::int32_t MMAT, std::int32_t IPIN1 = 0,
              std::int32_t IPIN2 = 0, float RLEN = 0.0f) {
    PlacedMember m;
    m.record = {0, JA, JB, JZ, MSEC, MMAT, IPIN1, IPIN2, RLEN, RLEN};
    m.role = role;
    m.level = level;
    m.line = line;
    m.row = row;
    into.push_back(m);
  }

  // A joint beside a column joint at the same level, for the column's axes.
  std::int32_t besideColumn(int level, int line, int row) const {
    return column_[level][line][row + 1 < kRows ? row + 1 : row - 1];
  }

  void placeMembers() {
    // The springs under the far podium line: ground joint to free foot.
    for (std::size_t s = 0; s < kSpringRows.size(); ++s) {
      member(members_, Role::Spring, 0, kPodiumLines, kSpringRows[s], podiumBase_[kPodiumLines][kSpringRows[s]],
             springFoot_[s], kZeroLengthMark, kSpring, kSpringMaterial);
    }
    // Podium: columns, beams in X towards the tower (row 1 split at its
    // mid-span joint; released for moments where they meet the tower), beams
    // in Z. The Z-axis joint of a beam is the base joint below it.
    for (int line = kPodiumLines; line >= 1; --line) {
      for (int row = 0; row < kRows; ++row) {
        std::int32_t foot = podiumBase_[line][row];
        for (std::size_t s = 0; s < kSpringRows.size(); ++s) {
          if (line == kPodiumLines && row == kSpringRows[s]) foot = springFoot_[s];
        }
        const std::int32_t beside = podiumBase_[line][row + 1 < kRows ? row + 1 : row - 1];
        member(members_, Role::PodiumColumn, 1, line, row, foot, podium_[line][row], beside, kPodiumColumn, kConcrete);
      }
      for (int row = 0; row < kRows; ++row) {
        const bool meetsTower = line == 1;
        const std::int32_t next = meetsTower ? column_[1][0][row] : podium_[line - 1][row];
        const std::int32_t nextBelow = meetsTower ? column_[0][0][row] : podiumBase_[line - 1][row];
        const std::int32_t release = meetsTower ? 11 : 0;
        if (row == 1) {
          member(members_, Role::PodiumXBeam, 1, line, row, podium_[line][row], podiumMid_[line],
                 podiumBase_[line][row], kPodiumBeam, kConcrete);
          member(members_, Role::PodiumXBeam, 1, line, row, podiumMid_[line], next, nextBelow, kPodiumBeam, kConcrete,
                 0, release);
        } else {
          member(members_, Role::PodiumXBeam, 1, line, row, podium_[line][row], next, podiumBase_[line][row],
                 kPodiumBeam, kConcrete, 0, release);
        }
      }
      for (int row = 0; row + 1 < kRows; ++row) {
        member(members_, Role::PodiumZBeam, 1, line, row, podium_[line][row], podium_[line][row + 1],
               podiumBase_[line][row], kPodiumBeam, kConcrete);
      }
    }
    // Tower, storey by storey: columns, braces, then the beams of the floor.
    for (int level = 1; level <= kStoreys; ++level) {
      const std::int32_t columnSection = level <= 8 ? kLowerColumn : kUpperColumn;
      for (int line = 0; line < kTowerLines; ++line) {
        for (int row = 0; row < kRows; ++row) {
          member(members_, Role::TowerColumn, level, line, row, column_[level - 1][line][row],
                 column_[level][line][row], besideColumn(level - 1, line, row), columnSection, kSteel);
        }
      }
      // Braces of the two end frames run from the higher row below to the
      // lower row above, which keeps their ends fewer than 29 joints apart.
      if (level <= kBracedStoreys) {
        for (int line : {0, kTowerLines - 1}) {
          for (int row = 0; row + 1 < kRows; ++row) {
            member(members_, Role::Brace, level, line, row, column_[level - 1][line][row + 1],
                   column_[level][line][row], column_[level - 1][line][row], kBrace, kSteel, 11, 11);
          }
        }
      }
      for (int line = 0; line + 1 < kTowerLines; ++line) {
        for (int row = 0; row < kRows; ++row) {
          member(members_, Role::TowerXBeam, level, line, row, column_[level][line][row], mid_[level][line][row],
                 column_[level - 1][line][row], kMainBeam, kSteel);
          member(members_, Role::TowerXBeam, level, line, row, mid_[level][line][row], column_[level][line + 1][row],
                 column_[level - 1][line + 1][row], kMainBeam, kSteel);
        }
      }
      for (int line : {0, kTowerLines - 1}) {
        std::vector<PlacedMember>& into = level <= 2 ? rigidEnd_ : members_;
        const float zone = level <= 2 ? kEndZone : 0.0f;
        for (int row = 0; row + 1 < kRows; ++row) {
          member(into, Role::EndFrameBeam, level, line, row, column_[level][line][row], column_[level][line][row + 1],
                 column_[level - 1][line][row], kMainBeam, kSteel, 0, 0, zone);
        }
      }
      // The core beams; the second is released for moment about local y at
      // the core joint.
      member(members_, Role::CoreBeam, level, kCoreLine, 1, column_[level][kCoreLine][1], core_[level],
             column_[level - 1][kCoreLine][1], kSecondaryBeam, kSteel);
      member(members_, Role::CoreBeam, level, kCoreLine, 2, core_[level], column_[level][kCoreLine][2],
             column_[level - 1][kCoreLine][2], kSecondaryBeam, kSteel, 10, 0);
    }
    // Roof canopies: a rigid link from the edge column joint to the slave,
    // then the cantilever from the slave to the tip.
    const int edge = kTowerLines - 1;
    for (int row = 0; row < kRows; ++row) {
      const std::int32_t below = column_[kStoreys - 1][edge][row];
      member(members_, Role::Link, kStoreys, edge, row, column_[kStoreys][edge][row], slave_[row], below,
             kRigidLinkSection, kSteel);
      member(members_, Role::Canopy, kStoreys, edge, row, slave_[row], tip_[row], below, kCanopy, kSteel);
    }
  }

  static void addSections(Model& model) {
    // SECNO, AREA, IX, IY, IZ, and the half depth and half width that place
    // the four stress points.
    struct SectionData {
      std::int32_t SECNO;
      float AREA, IX, IY, IZ, halfDepth, halfWidth;
    };
    const SectionData data[] = {
        {kLowerColumn, 75.6f, 79.1f, 3400.0f, 1290.0f, 8.1f, 8.0f},
        {kUpperColumn, 38.8f, 12.3f, 1530.0f, 548.0f, 7.4f, 7.4f},
        {kMainBeam, 22.4f, 2.68f, 2100.0f, 82.5f, 11.95f, 4.5f},
        {kSecondaryBeam, 9.13f, 0.461f, 375.0f, 12.4f, 7.95f, 2.75f},
        {kBrace, 17.2f, 418.0f, 264.0f, 264.0f, 5.0f, 5.0f},
        {kCanopy, 7.65f, 0.3f, 204.0f, 17.3f, 6.11f, 3.24f},
        {kSpring, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {kPodiumColumn, 576.0f, 46780.0f, 27650.0f, 27650.0f, 12.0f, 12.0f},
        {kPodiumBeam, 540.0f, 30240.0f, 40500.0f, 14580.0f, 15.0f, 9.0f},
    };
    for (const SectionData& d : data) {
      model.sections.push_back({d.SECNO, d.AREA, d.IX, d.IY, d.IZ});
      const float z = d.halfDepth, y = d.halfWidth;
      model.stressPoints.push_back({{z, y, -z, y, -z, -y, z, -y}});
    }
  }

  static void addMaterials(Model& model) {
    model.materials = {
        {kSteel, 29000.0f, 11200.0f, 0.3f, 0.0002836f, 50.0f},
        {kConcrete, 3600.0f, 1500.0f, 0.2f, 0.0000868f, 4.0f},
        // A spring of 2000 per unit translation and 500000 per radian.
        {kSpringMaterial, 2000.0f, 500000.0f, 0.0f, 0.0f, 1000.0f},
    };
  }

  void addRestraints(Model& model) const {
    auto fixed = [&model](std::int32_t label, float settlement) {
      RestraintRecord r;
      r.NODEID = label;
      r.IREST = {1, 2, 3, 4, 5, 6};
      r.VAL[1] = settlement;
      model.restraints.push_back(r);
    };
    for (int line = 0; line < kTowerLines; ++line) {
      for (int row = 0; row < kRows; ++row) {
        const bool settles = line == kTowerLines - 1 && row == kRows - 1;
        fixed(column_[0][line][row], settles ? kSettlement : 0.0f);
      }
    }
    for (int line = kPodiumLines; line >= 1; --line) {
      for (int row = 0; row < kRows; ++row) fixed(podiumBase_[line][row], 0.0f);
    }
    for (int level = 1; level <= kStoreys; ++level) {
      RestraintRecord r;
      r.NODEID = core_[level];
      r.IREST = {1, 3, 0, 0, 0, 0};
      model.restraints.push_back(r);
    }
  }

  // MNOs of the members of a role that satisfy a condition.
  template <typename Condition>
  std::vector<std::int32_t> membersWhere(Role role, Condition condition) const {
    std::vector<std::int32_t> found;
    for (const PlacedMember& m : members_) {
      if (m.role == role && condition(m)) found.push_back(m.record.MNO);
    }
    return found;
  }

  void addLoadCases(Model& model) const {
    auto all = [](const PlacedMember&) { return true; };
    auto span = [](LoadCase& lc, const std::vector<std::int32_t>& mnos, std::int32_t ITYPE, char DIR, float W1,
                   float W2, float X1, float X2) {
      for (std::int32_t mno : mnos) lc.spanLoads.push_back({mno, ITYPE, DIR, W1, W2, X1, X2});
    };
    // The beams' local z points down (their Z-axis joints lie below them),
    // so a positive load along local z acts downwards.
    LoadCase dead;
    dead.LCTITLE = "DEAD LOAD: SELF WEIGHT, FLOOR LOADS AND CLADDING";
    dead.gravity = {0, 0.0f, -1.0f, 0.0f};
    for (int level = 1; level <= kStoreys; ++level) {
      for (int line = 0; line < kTowerLines; ++line) {
        for (int row : {0, kRows - 1}) dead.nodalLoads.push_back({column_[level][line][row], 0, -3.0f, 0, 0, 0, 0});
      }
    }
    span(dead, membersWhere(Role::TowerXBeam, all), 2, 'Z', 0.1f, 0.1f, 0.0f, 1.0f);
    span(dead, membersWhere(Role::PodiumXBeam, all), 2, 'Z', 0.25f, 0.25f, 0.0f, 1.0f);

    LoadCase wind;
    wind.LCTITLE = "WIND FROM -X WITH A SKEW COMPONENT IN Z";
    for (int level = 1; level <= kStoreys; ++level) {
      for (int line = 0; line < kTowerLines; ++line) {
        for (int row = 0; row < kRows; ++row) {
          if (line != 0 && row != 0) continue;
          wind.nodalLoads.push_back(
              {column_[level][line][row], line == 0 ? 4.5f : 0.0f, 0, row == 0 ? 1.5f : 0.0f, 0, 0, 0});
        }
      }
    }
    span(wind, membersWhere(Role::TowerColumn, [](const PlacedMember& m) { return m.line == 0; }), 1, 'Y', 1.2f, 0.0f,
         0.5f, 0.0f);

    LoadCase plant;
    plant.LCTITLE = "ROOF PLANT, CANOPY AND PODIUM LIVE LOAD";
    for (int line : {1, 2}) {
      for (int row : {1, 2}) {
        plant.nodalLoads.push_back({column_[kStoreys][line][row], 0, -25.0f, 0, row == 1 ? 150.0f : -150.0f, 0, 0});
      }
    }
    for (int row = 0; row < kRows; ++row) plant.nodalLoads.push_back({tip_[row], 0, -2.0f, 0, 0, 0, 0});
    span(plant, membersWhere(Role::Canopy, all), 1, 'Z', 3.0f, 0.0f, 0.8f, 0.0f);
    span(plant, membersWhere(Role::PodiumZBeam, all), 3, 'Z', 0.02f, 0.12f, 0.0f, 1.0f);
    span(plant, membersWhere(Role::TowerXBeam, [](const PlacedMember& m) { return m.level == kStoreys; }), 2, 'Z',
         0.15f, 0.15f, 0.25f, 0.75f);

    model.loadCases = {dead, wind, plant};
    if (loads_ == LoadSet::SixHeavyCases) addHeavyLoadCases(model);
  }

  // The three cases above, each with gravity and more span loads, and three
  // more of several hundred span loads each: every kind of span load, on
  // members with releases and with rigid zones, some typed from their far end.
  void addHeavyLoadCases(Model& model) const {
    auto all = [](const PlacedMember&) { return true; };
    auto span = [](LoadCase& lc, const std::vector<std::int32_t>& mnos, std::int32_t ITYPE, char DIR, float W1,
                   float W2, float X1, float X2) {
      for (std::int32_t mno : mnos) lc.spanLoads.push_back({mno, ITYPE, DIR, W1, W2, X1, X2});
    };
    const std::vector<std::int32_t> towerBeams = membersWhere(Role::TowerXBeam, all);
    const std::vector<std::int32_t> columns = membersWhere(Role::TowerColumn, all);
    // The end-frame beams of floors 1 and 2 have rigid end zones.
    const std::vector<std::int32_t> endBeams = membersWhere(Role::EndFrameBeam, all);

    LoadCase& wind = model.loadCases[1];
    wind.gravity = {0, 0.0f, -1.0f, 0.0f};
    span(wind, columns, 2, 'Y', 0.02f, 0.02f, 0.0f, 1.0f);
    LoadCase& plant = model.loadCases[2];
    plant.gravity = {0, 0.0f, -1.0f, 0.0f};
    span(plant, towerBeams, 2, 'Z', 0.05f, 0.05f, 0.1f, 0.6f);

    LoadCase patternA;
    patternA.LCTITLE = "LIVE LOAD PATTERN A: LINEAR LOADS ON THE BEAMS";
    patternA.gravity = {0, 0.0f, -1.0f, 0.0f};
    span(patternA, towerBeams, 3, 'Z', 0.02f, 0.16f, 0.0f, 1.0f);
    span(patternA, endBeams, 2, 'Z', 0.08f, 0.08f, 0.0f, 1.0f);

    LoadCase patternB;
    patternB.LCTITLE = "LIVE LOAD PATTERN B: POINT LOADS, LATERAL GRAVITY COMPONENT";
    patternB.gravity = {0, 0.05f, -1.0f, 0.0f};
    span(patternB, towerBeams, 1, 'Z', 4.0f, 0.0f, 0.3f, 0.0f);
    span(patternB, membersWhere(Role::CoreBeam, all), 1, 'Y', 1.5f, 0.0f, 0.5f, 0.0f);

    LoadCase reversed;
    reversed.LCTITLE = "LOADS TYPED FROM THE FAR END";
    reversed.gravity = {0, 0.0f, -1.0f, 0.02f};
    span(reversed, towerBeams, 3, 'Z', 0.12f, 0.03f, 0.9f, 0.2f);
    span(reversed, membersWhere(Role::PodiumZBeam, all), 3, 'Z', 0.3f, 0.1f, 1.0f, 0.0f);
    span(reversed, membersWhere(Role::PodiumXBeam, all), 2, 'Y', 0.05f, 0.05f, 0.75f, 0.25f);

    model.loadCases.push_back(patternA);
    model.loadCases.push_back(patternB);
    model.loadCases.push_back(reversed);
  }

  static constexpr std::array<int, 2> kSpringRows = {0, kRows - 1};
  LoadSet loads_;

  std::vector<JointRecord> joints_;
  int currentLevel_ = -1;
  std::int32_t positionInLevel_ = 0;
  // Labels of the joints by place.
  std::array<std::array<std::array<std::int32_t, kRows>, kTowerLines>, kStoreys + 1> column_{};
  std::array<std::array<std::array<std::int32_t, kRows>, kTowerLines>, kStoreys + 1> mid_{};
  std::array<std::int32_t, kStoreys + 1> core_{};
  std::array<std::array<std::int32_t, kRows>, kPodiumLines + 1> podiumBase_{}, podium_{};
  std::array<std::int32_t, kPodiumLines + 1> podiumMid_{};
  std::array<std::int32_t, 2> springFoot_{};
  std::array<std::int32_t, kRows> slave_{}, tip_{};
  std::vector<PlacedMember> members_, rigidEnd_;
};

}  // namespace detail

// The model in memory.
inline Model CapacityModel() { return detail::Builder().build(); }

// The same structure with the six heavy load cases of the load stage's
// benchmark.
inline Model HeavyLoadsModel() { return detail::Builder(detail::LoadSet::SixHeavyCases).build(); }

// Writes the seven model files into the current directory.
inline void WriteCapacityModel(FileUnit& units) { WriteModel(units, CapacityModel()); }

}  // namespace frame::capacity_model
