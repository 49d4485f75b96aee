// The benchmark model of the whole analysis run: its counts as the shape
// gives them, and the band and free equations the stiffness stage finds.
#include <gtest/gtest.h>

#include "models/analysis_model.h"
#include "tests/support/forces_support.h"

namespace frame::analysis_model {
namespace {

TEST(KvforcesBenchModel, CountsFollowFromTheShape) {
  const Model model = AnalysisModel();
  EXPECT_EQ(model.size.NJ, 416);
  EXPECT_EQ(model.size.NM, 1000);
  EXPECT_EQ(model.size.NRJ, 16);
  EXPECT_EQ(model.loadCases.size(), 6u);
  std::size_t spanLoads = 0;
  for (const LoadCase& c : model.loadCases) spanLoads += c.spanLoads.size();
  // 288 X beams below the roof, 12 roof beams, 300 Z beams, 100 columns
  // on the face of line 0: dead 600, live 300, wind 100, concentrated 588,
  // combined 288.
  EXPECT_EQ(spanLoads, 1876u);
  for (std::size_t j = 0; j < model.joints.size(); ++j) EXPECT_EQ(model.joints[j].JSEQ, static_cast<int>(j + 1));
}

TEST(KvforcesBenchModel, StiffnessStageFindsTheBandAndTheFreeEquations) {
  test_support::ScratchDirectory dir;
  test_support::QuietUnits quiet;
  WriteAnalysisModel(quiet.units);
  const test_support::ProgramRun run = test_support::RunBuiltProgram("KVSTIFF");
  ASSERT_EQ(run.status, 0) << run.out;
  const AnalysisCountsRecord c = test_support::ReadAnalysisCounts();
  EXPECT_EQ(c.NEQ, kFreeEquations);
  EXPECT_EQ(c.NBAND, kBand);
  EXPECT_EQ(c.NTOT - c.IR0 + 1, 96);
  EXPECT_EQ(c.NLC, 6);
  // Every load case fits the solver's 16000 load values.
  EXPECT_LE(c.NLC * c.NEQ, 16000);
}

}  // namespace
}  // namespace frame::analysis_model
