// Literal time step over the checked law.
#include "core/time_step.h"

#include "core/law.h"

using namespace chk;

Ext80 CoolFactor(const StepSwitches& sw) { return sw.Cool ? 0.99L : 1.0L; }

namespace {

struct NewCopies {
    SlotReals px, py, pz, vx, vy, vz;
    explicit NewCopies(const SimState& s)
        : px(s.NewPosX), py(s.NewPosY), pz(s.NewPosZ), vx(s.NewVelX), vy(s.NewVelY), vz(s.NewVelZ) {}
    void RestoreInto(SimState& s) const {
        s.NewPosX = px; s.NewPosY = py; s.NewPosZ = pz;
        s.NewVelX = vx; s.NewVelY = vy; s.NewVelZ = vz;
    }
};

}  // namespace

void ReferenceTimeStep(SimState& s, const StepSwitches& sw) {
    const bool blockade = sw.Blockade;
    const int n = s.TaonCount;
    auto skipped = [&](int i) { return !s.Present[i] || (blockade && BlockadeHolds(i)); };
    const NewCopies saved(s);
    try {
        for (int i = 1; i <= n; ++i) {
            if (skipped(i)) continue;
            Ext80 f = Mul(ForceX(s, i, sw), s.dt);
            s.NewVelX[i] = Add(Mul(CoolFactor(sw), s.NewVelX[i]), f);
            s.NewPosX[i] = Add(s.NewPosX[i], Mul(s.NewVelX[i], s.dt));
            f = Mul(ForceY(s, i, sw), s.dt);
            s.NewVelY[i] = Add(Mul(CoolFactor(sw), s.NewVelY[i]), f);
            s.NewPosY[i] = Add(s.NewPosY[i], Mul(s.NewVelY[i], s.dt));
            f = Mul(ForceZ(s, i, sw), s.dt);
            s.NewVelZ[i] = Add(Mul(CoolFactor(sw), s.NewVelZ[i]), f);
            s.NewPosZ[i] = Add(s.NewPosZ[i], Mul(s.NewVelZ[i], s.dt));
        }
    } catch (...) {
        saved.RestoreInto(s);
        throw;
    }
    for (int i = 1; i <= n; ++i) {
        if (skipped(i)) continue;
        s.PosX[i] = s.NewPosX[i]; s.VelX[i] = s.NewVelX[i];
        s.PosY[i] = s.NewPosY[i]; s.VelY[i] = s.NewVelY[i];
        s.PosZ[i] = s.NewPosZ[i]; s.VelZ[i] = s.NewVelZ[i];
        s.ShownX[i] = s.NewPosX[i]; s.ShownY[i] = s.NewPosY[i]; s.ShownZ[i] = s.NewPosZ[i];
    }
}
