// Equation numbering and band profile shared by the model check and the
// stiffness stage: DOF status, equation numbers, member spans and the
// envelope (variable band) profile of the structure stiffness.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace frame {

// Status of one degree of freedom.
enum class DofState : std::uint8_t { Free = 0, Restrained = 1, Slave = 2 };

// DOF index (1-based) of degree of freedom dof (1 to 6) of the joint with
// the 1-based joint index joint. Tables below hold DOF index k at entry k-1.
constexpr std::int32_t DofIndex(std::int32_t joint, std::int32_t dof) { return 6 * (joint - 1) + dof; }

// One restraint record as the numbering sees it: the joint index of its
// NODEID (0 when no joint has it) and its six restraint entries.
struct RestraintInput {
  std::int32_t joint = 0;
  std::array<std::int32_t, 6> IREST{};
};

// One member as the numbering sees it: its section number and the joint
// indices of its ends (0 when the label names no joint).
struct MemberInput {
  std::int32_t MSEC = 0;
  std::int32_t MJA = 0;
  std::int32_t MJB = 0;
};

// For one rigid link: how many of its slave DOFs had been restrained before
// they were marked slave.
struct LinkSlaveCount {
  std::int32_t member = 0;  // 1-based member index of the link
  std::int32_t restrained = 0;
};

// The result of the first three steps.
struct EquationNumbering {
  std::vector<DofState> DofStatus;  // entry k: DOF index k + 1
  std::int32_t NRDOF = 0;
  std::int32_t N99 = 0;
  std::int32_t NEQ = 0;
  std::int32_t IS0 = 1;
  std::int32_t IR0 = 1;
  std::vector<std::int32_t> JEQ;  // entry k: equation number of DOF index k + 1

  std::int32_t NTOT() const { return static_cast<std::int32_t>(JEQ.size()); }
  // The restrained equations IR0 to NTOT. NRDOF counts restraint entries
  // as they were read, duplicates and stray entries included, and is only
  // what the numbering derives IR0 from; this is the count that sizes the
  // tables and files of the restrained equations.
  std::int32_t RestrainedEquations() const { return NTOT() - IR0 + 1; }
};

// The result of the last two steps.
struct BandProfile {
  std::int32_t NBAND = 0;
  // Entry e - 1 holds equation number e. Covers every positive number that
  // JEQ hands out, so numbers above NEQ are raised as well (and never read).
  std::vector<std::int32_t> RowBandWidth;
  // The ProblemDensity: 1 - (sum of the row band widths) / (NEQ (NEQ + 1) / 2).
  float DENS = 0.0f;
};

// Receives each span as it is formed, with the 1-based index of the member
// it belongs to (a rigid link's own index for the spans of the link).
using SpanSink = std::function<void(std::int32_t member, std::int32_t span)>;

// Receives each row, in order 1 to NEQ, with its closed width.
using RowSink = std::function<void(std::int32_t row, std::int32_t width)>;

// Marks DofStatus Restrained for every entry 1 to 6 of every record, and
// returns NRDOF: the number of non-zero entries, duplicates, entries outside
// 1 to 6 and entries of records with an unknown joint included (those mark
// nothing). DofStatus holds 6 entries per joint.
std::int32_t MarkRestrainedDofs(std::span<const RestraintInput> restraints, std::span<DofState> DofStatus);

// Marks the six DOFs of the end-2 joint of every member with section 99
// Slave; returns one count per such member in member order. A link with an
// end outside the joints marks nothing and counts 0.
std::vector<LinkSlaveCount> MarkSlaveDofs(std::span<const MemberInput> members, std::span<DofState> DofStatus);

// N99: the rigid links among the first NREG members (the ordinary member
// records); a rigid-end record with section 99 is not counted.
std::int32_t CountRigidLinks(std::span<const MemberInput> members, std::int32_t NREG);

// Hands out the free, slave and restrained numbers in DOF order. DofStatus
// is taken over into the result and sized to 6 x NJ (missing entries free).
EquationNumbering NumberEquations(std::vector<DofState> DofStatus, std::int32_t NJ, std::int32_t N99,
                                  std::int32_t NRDOF);

// Forms the element locations of every member in member order, delivers
// each span, and returns NBAND with the raised RowBandWidth (DENS 0). The
// number of joints is JEQ.size() / 6; a member end outside 1 to NJ forms no
// location.
BandProfile MemberBandWidths(std::span<const MemberInput> members, std::span<const std::int32_t> JEQ, std::int32_t IS0,
                             std::int32_t NEQ, const SpanSink& deliverSpan = nullptr);

// Closes the envelope of rows 1 to NEQ in place, delivers each row with its
// closed width, and returns the ProblemDensity DENS (0 when NEQ is 0 or
// below).
float RowProfile(std::vector<std::int32_t>& RowBandWidth, std::int32_t NEQ, const RowSink& deliverRow = nullptr);

}  // namespace frame
