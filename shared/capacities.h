// Every capacity of the suite: the sizes of the tables a program is built
// for, each with the program that refuses a model beyond it. The data entry
// and the load and results stages keep every kind by the model's own
// counts and refuse nothing for its size.
#pragma once

#include <cstdint>

namespace frame::capacity {

// Joints. The equation numbering holds 3600 degrees of freedom, six per
// joint: KVVERIFY's check and KVSTIFF refuse more than 600 joints.
inline constexpr std::int32_t kJoints = 600;

// Members: KVVERIFY's check and KVSTIFF.
inline constexpr std::int32_t kMembers = 1000;

// Beam sections: KVVERIFY's check and KVSTIFF.
inline constexpr std::int32_t kSections = 100;

// Materials: the two programs were built with tables of different sizes,
// and each keeps its own. KVSTIFF keeps 10, as the data entry's prompt
// states ("10 MAX."); KVVERIFY's check keeps 100, so that it can list what
// is wrong with a model that the stiffness stage would refuse.
inline constexpr std::int32_t kStiffnessStageMaterials = 10;
inline constexpr std::int32_t kModelCheckMaterials = 100;

// Restraint records: KVVERIFY's check. (KVSTIFF reads them from the file in
// both of its passes and keeps no table of them.)
inline constexpr std::int32_t kModelCheckRestraints = 1000;

// Restrained equations: KVSTIFF, whose coupling ranges (two entries per
// restrained equation) share one table of 6000 entries.
inline constexpr std::int32_t kRestrainedEquations = 3000;

// KVVERIFY's band optimiser: its joint and member tables.
inline constexpr std::int32_t kOptimizerJoints = 1000;
inline constexpr std::int32_t kOptimizerMembers = 1000;

// KVELIM, the equation solver: the widest band it takes; its window, which
// holds the upper triangle of 178 equations (or of every equation when that
// triangle fits its 16000 values); its table of row band widths, which
// limits the free equations; and its table of load values (load cases times
// free equations), which limits the load cases it solves.
inline constexpr std::int32_t kBand = 178;
inline constexpr std::int32_t kWindowRows = 178;
inline constexpr std::int32_t kWindowValues = 16000;
inline constexpr std::int32_t kFreeEquations = 2500;
inline constexpr std::int32_t kLoadValues = 16000;

// KVDRAW, the plot: joint numbers 0 to 1000, kept by number.
inline constexpr std::int32_t kPlotJointNumber = 1000;

}  // namespace frame::capacity
