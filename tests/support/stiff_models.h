// Small models for the stages' end-to-end tests: a steel section and
// material, the cantilever, and writing a model's files with the counts
// taken from its tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shared/model_files.h"
#include "tests/support/test_support.h"

namespace frame::test_support {

inline constexpr std::array<std::int32_t, 6> kFixed{1, 2, 3, 4, 5, 6};

// One steel section (AREA 10, inertias 100, 200, 300) with its stress points
// all at the centroid and one steel material; no joints, members or load
// cases yet.
inline Model OneSectionModel(const std::string& title) {
  Model model;
  model.titles = {title};
  model.sections = {{1, 10.0f, 100.0f, 200.0f, 300.0f}};
  model.stressPoints = {{}};
  model.materials = {{1, 29000.0f, 11200.0f, 0.3f, 0.000283f, 36.0f}};
  return model;
}

// The same with one empty load case.
inline Model SmallModel(const std::string& title = "TEST MODEL", const std::string& loadCaseTitle = "CASE 1") {
  Model model = OneSectionModel(title);
  model.loadCases = {{loadCaseTitle, {}, {}, {}}};
  return model;
}

// Sets the counts of the problem size and the joint sequence from the tables:
// every joint numbered in entry order.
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

// Writes the model's files with the counts of its tables (rigid-end members
// as given in size.NRIG).
inline void Save(Model model) {
  Finish(model);
  SaveAsIs(model);
}

// The joint index (1-based) of the first joint with the label; 0 when none
// has it.
inline std::int32_t JointIndex(const Model& model, std::int32_t label) {
  for (std::size_t k = 0; k < model.joints.size(); ++k) {
    if (model.joints[k].NODEID == label) return static_cast<std::int32_t>(k + 1);
  }
  return 0;
}

// The cantilever: joint 1 fixed, joint 2 free, joint 3 orients the axes.
inline Model Cantilever() {
  Model model = SmallModel();
  model.joints = {{1, 0, 0, 0, 0}, {2, 120, 0, 0, 0}, {3, 0, 0, 10, 0}};
  model.members = {{1, 1, 2, 3, 1, 1, 0, 0, 0, 0}};
  model.restraints = {{1, kFixed, {}}, {3, kFixed, {}}};
  return model;
}

}  // namespace frame::test_support
