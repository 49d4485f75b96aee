// The error text names code, statement and unit as the fatal report shows them.
#include "shared/run_time_error.h"

#include <gtest/gtest.h>

namespace frame {
namespace {

TEST(RunTimeError, DescribesCodeStatementAndUnit) {
  EXPECT_STREQ(RunTimeError(6415, Statement::Open, "KVTMP.EST").what(), "F6415: OPEN(KVTMP.EST)");
  RunTimeError field(code::kInvalidReal);
  RunTimeError located = field.on(Statement::Read, "KVMOD.NOD");
  EXPECT_EQ(located.code(), 6103);
  EXPECT_STREQ(located.what(), "F6103: READ(KVMOD.NOD)");
}

}  // namespace
}  // namespace frame
