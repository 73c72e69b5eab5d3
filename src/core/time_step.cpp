// The literal time step over the literal law.
#include "core/time_step.h"

#include "core/float_mode.h"
#include "core/law_literal.h"

Ext80 CoolFactor(const StepSwitches& sw) { return sw.Cool ? 0.99L : 1.0L; }

void CommitStep(SimState& s, const StepSwitches& sw) {
    for (int i = 1; i <= s.TaonCount; ++i) {
        // Skipped slots (absent ones, and slots 20, 40 and 60 while Blockade is on) keep their
        // Pos*, Vel* and Shown* values from before the step.
        if (!s.Present[i] || (sw.Blockade && BlockadeHolds(i))) continue;
        s.PosX[i] = s.NewPosX[i]; s.VelX[i] = s.NewVelX[i];
        s.PosY[i] = s.NewPosY[i]; s.VelY[i] = s.NewVelY[i];
        s.PosZ[i] = s.NewPosZ[i]; s.VelZ[i] = s.NewVelZ[i];
        s.ShownX[i] = s.NewPosX[i]; s.ShownY[i] = s.NewPosY[i]; s.ShownZ[i] = s.NewPosZ[i];
    }
}

void ReferenceTimeStep(SimState& s, const StepSwitches& sw) {
    const ProvenFloatMode mode;
    // Saves the New* copies so that a fault from Advance puts them back before it is rethrown;
    // CommitStep runs only after Advance returns, so this function changes Pos*, Vel* and Shown*
    // only on a completed step.
    const SlotReals px = s.NewPosX, py = s.NewPosY, pz = s.NewPosZ;
    const SlotReals vx = s.NewVelX, vy = s.NewVelY, vz = s.NewVelZ;
    try {
        LiteralLaw<CheckedOps>::Advance(s, sw);
    } catch (...) {
        s.NewPosX = px; s.NewPosY = py; s.NewPosZ = pz;
        s.NewVelX = vx; s.NewVelY = vy; s.NewVelZ = vz;
        throw;
    }
    CommitStep(s, sw);
}
