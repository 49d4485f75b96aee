// Writes one of the suite's generated models into the current directory and
// prints its counts and its band as the shared equation numbering gives them:
//   make_model capacity      the full-capacity model of the stiffness stage
//   make_model analysis      the 25-storey frame of the analysis benchmark
//   make_model mixed SEED    a random model with every kind of member,
//                            support and load (the same seed, the same model)
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "models/analysis_model.h"
#include "models/capacity_model.h"
#include "models/mixed_model.h"
#include "shared/equation_numbering.h"
#include "shared/program_stop.h"
#include "shared/run_time_error.h"

namespace {

// Counts and band of a model with its joints in file order.
void PrintSummary(const frame::Model& model) {
  std::map<std::int32_t, std::int32_t> jointIndex;
  for (std::size_t k = 0; k < model.joints.size(); ++k) {
    jointIndex[model.joints[k].NODEID] = static_cast<std::int32_t>(k + 1);
  }
  auto indexOf = [&jointIndex](std::int32_t label) {
    const auto found = jointIndex.find(label);
    return found == jointIndex.end() ? 0 : found->second;
  };
  std::vector<frame::RestraintInput> restraints;
  for (const frame::RestraintRecord& r : model.restraints) restraints.push_back({indexOf(r.NODEID), r.IREST});
  std::vector<frame::MemberInput> members;
  std::int32_t N99 = 0;
  for (const frame::MemberRecord& m : model.members) {
    members.push_back({m.MSEC, indexOf(m.JA), indexOf(m.JB)});
    if (m.MSEC == frame::kRigidLinkSection) ++N99;
  }
  const auto NJ = static_cast<std::int32_t>(model.joints.size());
  std::vector<frame::DofState> status(static_cast<std::size_t>(6 * NJ), frame::DofState::Free);
  const std::int32_t NRDOF = frame::MarkRestrainedDofs(restraints, status);
  frame::MarkSlaveDofs(members, status);
  const frame::EquationNumbering n = frame::NumberEquations(std::move(status), NJ, N99, NRDOF);
  frame::BandProfile profile = frame::MemberBandWidths(members, n.JEQ, n.IS0, n.NEQ);
  const float DENS = frame::RowProfile(profile.RowBandWidth, n.NEQ);

  const frame::ProblemSize& s = model.size;
  std::printf("NJ %d  NM %d  NRIG %d  NSEC %d  NMAT %d  NRJ %d  NLC %zu\n", s.NJ, s.NM, s.NRIG, s.NSEC, s.NMAT, s.NRJ,
              model.loadCases.size());
  std::printf("NRDOF %d  N99 %d  NEQ %d  NBAND %d  DENS %.4f\n", n.NRDOF, n.N99, n.NEQ, profile.NBAND,
              static_cast<double>(DENS));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  frame::Model model;
  if (kind == "capacity" && argc == 2) {
    model = frame::capacity_model::CapacityModel();
  } else if (kind == "analysis" && argc == 2) {
    model = frame::analysis_model::AnalysisModel();
  } else if (kind == "mixed" && argc == 3) {
    model = frame::mixed_model::MixedModel(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  } else {
    std::cerr << "usage: make_model capacity | analysis | mixed SEED\n";
    return 2;
  }
  frame::ConsoleUnit console(std::cout, std::cin);
  frame::FileUnit units(console);
  try {
    frame::WriteModel(units, model);
  } catch (const frame::RunTimeError& error) {
    frame::FatalErrorReport(units, error, std::cerr);
    return 1;
  }
  PrintSummary(model);
  return 0;
}
