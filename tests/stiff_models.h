// Small models for the stiffness stage's end-to-end tests: a steel section
// and material, the cantilever, and writing a model's files as they stand.
#pragma once

#include <array>
#include <cstdint>

#include "shared/model_files.h"
#include "tests/test_support.h"

namespace frame::testing {

inline constexpr std::array<std::int32_t, 6> kFixed{1, 2, 3, 4, 5, 6};

// One section and one material, no joints or members yet, one empty load case.
inline Model SmallModel() {
  Model model;
  model.titles = {"TEST MODEL"};
  model.sections = {{1, 10.0f, 100.0f, 200.0f, 300.0f}};
  model.stressPoints = {{}};
  model.materials = {{1, 29000.0f, 11200.0f, 0.3f, 0.000283f, 36.0f}};
  model.loadCases = {{"CASE 1", {}, {}, {}}};
  return model;
}

// Sets the counts of the problem size and the joint sequence from the tables.
inline void Finish(Model& model) {
  model.size.NJ = static_cast<std::int32_t>(model.joints.size());
  model.size.NM = static_cast<std::int32_t>(model.members.size());
  model.size.NSEC = static_cast<std::int32_t>(model.sections.size());
  model.size.NMAT = static_cast<std::int32_t>(model.materials.size());
  model.size.NRJ = static_cast<std::int32_t>(model.restraints.size());
  for (std::size_t i = 0; i < model.joints.size(); ++i) model.joints[i].JSEQ = static_cast<std::int32_t>(i + 1);
}

// Writes the model's files as they stand, counts included.
inline void SaveAsIs(const Model& model) {
  QuietUnits quiet;
  WriteModel(quiet.units, model);
}

inline void Save(Model model) {
  Finish(model);
  SaveAsIs(model);
}

// The cantilever: joint 1 fixed, joint 2 free, joint 3 orients the axes.
inline Model Cantilever() {
  Model model = SmallModel();
  model.joints = {{1, 0, 0, 0, 0}, {2, 120, 0, 0, 0}, {3, 0, 0, 10, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}};
  return model;
}

}  // namespace frame::testing
