// Loads at the joints: the joint loads of a load case, and the transfer of
// the loads at every rigid-link slave joint to its master.
#pragma once

#include <cstdint>

#include "loads/load_stage.h"

namespace frame::loads {

// Reads the NJL joint-load records of load case c from "KVMOD.LDS" and adds
// each to P at the equations of the first joint with its number.
void NodalLoads(LoadStage& stage, std::int32_t NJL, std::int32_t c);

// For every rigid link in member order, adds the six loads at its slave
// joint (end 2) to its master joint (end 1), with the moments of the slave's
// forces about the master. The slave keeps its own loads.
void RigidLinkLoads(LoadStage& stage);

}  // namespace frame::loads
