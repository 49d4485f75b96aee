// Writes one of the suite's generated models into the current directory:
//   make_model capacity      the full-capacity model of the stiffness stage
//   make_model analysis      the 25-storey frame of the analysis benchmark
//   make_model mixed SEED    a random model with every kind of member,
//                            support and load (the same seed, the same model)
#include <cstdlib>
#include <iostream>
#include <string>

#include "bench/analysis_model.h"
#include "bench/capacity_model.h"
#include "bench/mixed_model.h"
#include "shared/program_stop.h"
#include "shared/run_time_error.h"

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
  return 0;
}
