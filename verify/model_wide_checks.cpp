// The phases of the model check that look at the model as a whole once the
// restraints are read: connections, the band and row files, member geometry,
// the statistics with the size limits, and the listing of member bands.
#include <algorithm>
#include <cmath>

#include "shared/scratch_files.h"
#include "verify/model_check.h"
#include "verify/tolerated_reads.h"

namespace frame::verify {

namespace {

// A product of two counts as a 32-bit integer; within the check's tables it
// cannot leave the 32-bit range.
std::int32_t Product32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b));
}

// Whether value x divisor exceeds two thousand million, tested without
// forming the product. A negative divisor (counts that do not match the
// model) gives a negative quotient, and so the line.
bool TooLarge(std::int32_t value, std::int32_t divisor) {
  constexpr std::int32_t kLimit = 2000000000;
  return divisor != 0 && value > kLimit / divisor;
}

float Length(float a, float b, float c) {
  const double sum = static_cast<double>(a) * a + static_cast<double>(b) * b + static_cast<double>(c) * c;
  return static_cast<float>(std::sqrt(sum));
}

}  // namespace

void CheckConnections(ModelCheck& check) {
  static const RecordLayout slaveLayout("(5X,'SLAVE AT SUPPORT FOR MEMBER',I5)");
  static const RecordLayout unconnectedLayout("(5X,'NODE NOT CONNECTED',I5)");
  static const RecordLayout badRestraintLayout("(5X,'BAD RESTRAINT NUMBER',I5)");

  const std::vector<MemberInput> inputs = NumberingMembers(check.members);
  for (const LinkSlaveCount& link : MarkSlaveDofs(inputs, check.DofStatus)) {
    if (link.restrained > 0) {
      check.report(slaveLayout, {Item(check.members[static_cast<std::size_t>(link.member - 1)].MNO)});
    }
  }
  check.numbering = NumberEquations(check.DofStatus, check.size.NJ, check.N99, check.NRDOF);

  // Member ends are compared by the numbers as read.
  std::vector<const JointRecord*> unconnected;
  for (const JointRecord& joint : check.joints) {
    const bool connected = std::any_of(check.members.begin(), check.members.end(), [&](const ResolvedMember& m) {
      return m.JA == joint.NODEID || m.JB == joint.NODEID;
    });
    if (!connected) unconnected.push_back(&joint);
  }
  // A joint without members is no fault when one restraint record by itself
  // fixes all six of its degrees of freedom.
  for (const JointRecord* joint : unconnected) {
    const bool fixed = std::any_of(check.restraints.begin(), check.restraints.end(), [&](const CheckedRestraint& r) {
      return r.NODEID == joint->NODEID && r.entrySum == kFullyFixed;
    });
    if (!fixed) check.report(unconnectedLayout, {Item(joint->NODEID)});
  }

  for (const CheckedRestraint& restraint : check.restraints) {
    if (!check.hasJoint(restraint.NODEID)) check.report(badRestraintLayout, {Item(restraint.NODEID)});
  }
}

void WriteBandAndRowFiles(ModelCheck& check) {
  FileUnit& units = check.units;
  const EquationNumbering& n = check.numbering;
  check.profile = MemberBandWidths(NumberingMembers(check.members), n.JEQ, n.IS0, n.NEQ,
                                   [&](std::int32_t member, std::int32_t span) {
                                     const std::int32_t MNO = check.members[static_cast<std::size_t>(member - 1)].MNO;
                                     model_records::Write(units, kBandUnit, MemberBandRecord{MNO, span});
                                   });
  check.profile.DENS = RowProfile(check.profile.RowBandWidth, n.NEQ, [&](std::int32_t row, std::int32_t width) {
    model_records::Write(units, kRowUnit, RowBandRecord{row, width});
  });
  units.close(kModelUnit);
}

void CheckMemberGeometry(ModelCheck& check) {
  static const RecordLayout badMemberLayout("(5X,'BAD MEMBER DEFINITION',I5)");
  static const RecordLayout badBeamLayout("(5X,'BAD BEAM FOR MEMBER',I5)");
  static const RecordLayout badMaterialLayout("(5X,'BAD MATERIAL FOR MEMBER',I5)");
  static const RecordLayout zeroLengthLayout("(5X,'ZERO LENGTH ELEMENT',I5)");
  static const RecordLayout badReferenceLayout("(5X,'BAD REFERENCE NODE FOR MEMBER',I5)");

  auto joint = [&](std::int32_t index) -> const JointRecord& {
    return check.joints[static_cast<std::size_t>(index - 1)];
  };
  check.NZL = 0;
  for (ResolvedMember& m : check.members) {
    const bool endsExist = m.MJA != 0 && m.MJB != 0;
    const bool isLink = m.isRigidLink();
    float dX = 0.0f, dY = 0.0f, dZ = 0.0f, XL = 0.0f;
    if (endsExist) {
      dX = joint(m.MJB).X - joint(m.MJA).X;
      dY = joint(m.MJB).Y - joint(m.MJA).Y;
      dZ = joint(m.MJB).Z - joint(m.MJA).Z;
      XL = Length(dX, dY, dZ);
    }
    // Without its Z-axis joint a member passes only as a zero-length spring
    // marked 99 or as a rigid link.
    if (!(endsExist && m.MJZ != 0) && !(endsExist && ((XL == 0.0f && m.JZ == kZeroLengthMark) || isLink))) {
      check.report(badMemberLayout, {Item(m.MNO)});
      continue;
    }
    if (isLink) continue;

    ResolveSectionAndMaterial(m, check.sections, check.materials);
    if (m.section < 0) check.report(badBeamLayout, {Item(m.MNO)});
    if (m.material < 0) check.report(badMaterialLayout, {Item(m.MNO)});
    if (XL == 0.0f) {
      ++check.NZL;
      if (m.JZ != kZeroLengthMark) check.report(zeroLengthLayout, {Item(m.MNO)});
      continue;
    }

    // The Z-axis joint must lie off the member's line, on either side and
    // at any distance; the tests are exact.
    const float cX = dX / XL, cY = dY / XL, cZ = dZ / XL;
    const float vX = joint(m.MJZ).X - joint(m.MJA).X;
    const float vY = joint(m.MJZ).Y - joint(m.MJA).Y;
    const float vZ = joint(m.MJZ).Z - joint(m.MJA).Z;
    const float ZL = Length(vX, vY, vZ);
    if (ZL == 0.0f) {
      check.report(badReferenceLayout, {Item(m.MNO)});
      continue;
    }
    const float uX = vX / ZL, uY = vY / ZL, uZ = vZ / ZL;
    const auto crossTerm = [](float a, float b, float c, float d) {
      return static_cast<float>(static_cast<double>(a) * b - static_cast<double>(c) * d);
    };
    const float wX = crossTerm(cY, uZ, cZ, uY);
    const float wY = crossTerm(cZ, uX, cX, uZ);
    const float wZ = crossTerm(cX, uY, cY, uX);
    if (Length(wX, wY, wZ) == 0.0f) check.report(badReferenceLayout, {Item(m.MNO)});
  }
}

void WriteStatistics(ModelCheck& check) {
  static const RecordLayout statisticsLayout(
      "(/,5X,'ACTIVE DOF = ',I5,/,5X,'TOTAL DOF = ',I5,/,5X,'BANDWIDTH = ',I5,/,5X,'STANDARD MEMBERS = ',I5,/,5X,"
      "'RIGID END MEMBERS = ',I5,/,5X,'RIGID LINKS = ',I5,/,5X,'ZERO LENGTH ELEMENTS = ',I5,/,5X,"
      "'ACTIVE STIFFNESS ENTRIES = ',I5,/,5X,'INACTIVE STIFFNESS ENTRIES = ',I5,/,5X,"
      "'PROBLEM DENSITY FOR SOLUTION = ',F7.4,/)");
  static const RecordLayout activeLayout("(5X,'ACTIVE MATRIX TOO LARGE')");
  static const RecordLayout inactiveLayout("(5X,'INACTIVE MATRIX TOO LARGE')");

  const EquationNumbering& n = check.numbering;
  const std::int32_t NTOT = check.NTOT, NEQ = n.NEQ, NBAND = check.profile.NBAND;
  const std::int32_t restrained = NTOT - n.IR0 + 1;
  const std::int32_t active = Product32(NBAND, NEQ);
  const std::int32_t inactive = Product32(restrained, NTOT);
  check.report(statisticsLayout,
               {Item(NEQ), Item(NTOT), Item(NBAND), Item(check.size.NREG()), Item(check.size.NRIG), Item(check.N99),
                Item(check.NZL), Item(active), Item(inactive), Item(check.profile.DENS)});
  if (TooLarge(NBAND, NEQ)) check.report(activeLayout);
  if (TooLarge(NTOT, restrained)) check.report(inactiveLayout);
}

void ListMemberBands(ModelCheck& check) {
  FileUnit& units = check.units;
  static const RecordLayout headLayout("(/,/,/,7X,'BEAM',2X,'BAND')");

  units.rewind(kBandUnit);
  check.report(headLayout);
  // A model with rigid links can hold more band records than members; only
  // the first NM are listed.
  for (std::int32_t i = 1; i <= check.size.NM; ++i) {
    MemberBandRecord band;
    const auto read = [&] { model_records::Read(units, kBandUnit, band, IntegerWidth::Bits16); };
    if (!Tolerated(read, Tolerance::EndOfFile)) {
      break;
    }
    model_records::Write(units, kErrorUnit, band);
  }
}

}  // namespace frame::verify
