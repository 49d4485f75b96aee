// The band optimiser: reorders the joints of "KVMOD.NOD" for a narrow band
// of the structure stiffness (breadth first from the best start joint) and
// rewrites the file in the new order, every joint with its number,
// co-ordinates and entry position.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "shared/file_unit.h"
#include "shared/model_files.h"

namespace frame::verify {

// The band measure a start must stay below to be taken.
inline constexpr std::int32_t kMeasureLimit = 1000;

// A member end that names no joint: the far end of a member from a fully
// fixed joint to itself, and after the compaction every end that names no
// kept joint. Joint numbers are read as 16-bit values and never meet it.
inline constexpr std::int32_t kNoJoint = std::numeric_limits<std::int32_t>::min();

// A joint of "KVMOD.NOD" as read, in file order.
struct OptimizerJoint {
  std::int32_t NODEID = 0;
  float X = 0, Y = 0, Z = 0;
  std::int32_t JSEQ = 0;
  bool setAside = false;  // a rigid-link slave or a fully fixed joint
};

// The two ends of a member: joint numbers until the compaction, then compact
// indices 1 to NKEPT, or kNoJoint.
struct MemberEnds {
  std::int32_t end1 = 0, end2 = 0;
  std::int32_t MSEC = 0;
};

// The run state of the optimiser, from its own reading of the model files.
struct BandOptimizer {
  explicit BandOptimizer(FileUnit& fileUnits) : units(fileUnits) {}

  FileUnit& units;
  ProblemSize size;
  std::vector<OptimizerJoint> joints;  // file order
  std::vector<MemberEnds> members;     // "KVMOD.MEM" order
  std::int32_t NKEPT = 0;
  // Positions 1 to NJ of the new order (entry k - 1): joint table indices
  // from 0. The joints set aside fill it from the end.
  std::vector<std::int32_t> newOrder;

  // The compact joint list, 1 to NKEPT (entry n - 1): the kept joints in
  // file order, as joint table indices, with their member counts and the
  // members, in member order, that join them to another kept joint.
  std::vector<std::int32_t> compactJoint;
  std::vector<std::int32_t> memberCount;
  std::vector<std::vector<std::int32_t>> neighbourMembers;

  // The numbering: the new number of every compact joint, and the compact
  // joint of every new number.
  std::vector<std::int32_t> newNumber;
  std::vector<std::int32_t> numberedJoint;

  // Moves the joint with table index `joint` to the end of the new order.
  void setAside(std::size_t joint);
  // Table index of the first joint not set aside with the number, if any.
  std::int64_t firstKeptJoint(std::int32_t NODEID) const;
};

// The optimiser's whole run, after the check: reads "KVMOD.GEN",
// "KVMOD.NOD", "KVMOD.MEM" and "KVMOD.RES", then rewrites "KVMOD.NOD".
void OptimizeBand(FileUnit& units);

// The steps of the run.
// Sets aside the slave joint of every rigid link; the members at it then
// run from the master.
void SetAsideLinkSlaves(BandOptimizer& optimizer);
// Sets aside a fully fixed joint; each member from it to another joint then
// belongs to that joint alone, one from it to itself drops out. A number that
// names no joint still kept sets nothing aside.
void SetAsideFixedJoint(BandOptimizer& optimizer, std::int32_t NODEID);
void CompactJointList(BandOptimizer& optimizer);
// Numbers the kept joints breadth first from the compact joint `start` (0:
// none); the joints that the numbering does not reach follow in file order.
void NumberFromStartJoint(BandOptimizer& optimizer, std::int32_t start);
// Six degrees of freedom per joint times the widest spread of new numbers
// over a member, plus one: 0 when no member joins two kept joints.
std::int32_t NumberingBandWidth(const BandOptimizer& optimizer);
// The first start whose measure is the smallest, below kMeasureLimit; 0
// when no start stays below it.
std::int32_t BestStartJoint(BandOptimizer& optimizer);
// The numbering from the best start; the kept joints in their current order
// when no start stays below kMeasureLimit or the best one would widen the
// band of the current order.
void ChooseNumbering(BandOptimizer& optimizer);
// The new order from the numbering: the kept joints by new number, then the
// joints set aside.
void OrderKeptJoints(BandOptimizer& optimizer);
void WriteRenumberedJoints(BandOptimizer& optimizer);

}  // namespace frame::verify
