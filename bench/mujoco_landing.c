/* Steps an MJCF file in MuJoCo from its initial state with zero controls and prints
 * the worst joint speed (DOFs after a free root), its DOF and step, the final base
 * height, and the worst speed of a body frame's origin over the last second with that
 * body. Compiled and run by landing_mujoco.py. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <mujoco/mujoco.h>

#include "mujoco_model.h"

int main(int argc, char** argv) {
  mjModel* m = load_model(argc, argv, 2, "MODEL.xml STEPS");
  mjData* d = mj_makeData(m);
  const int steps = atoi(argv[2]);
  const int first = m->njnt > 0 && m->jnt_type[0] == mjJNT_FREE ? 6 : 0;
  const int last_second = (int)round(1.0 / m->opt.timestep);
  double worst = 0.0, settled = 0.0;
  int worst_dof = -1, worst_step = 0, settled_body = -1;
  for (int step = 1; step <= steps; ++step) {
    mj_step(m, d);
    for (int i = first; i < m->nv; ++i) {
      if (fabs(d->qvel[i]) > worst) {
        worst = fabs(d->qvel[i]);
        worst_dof = i;
        worst_step = step;
      }
    }
    for (int b = 1; step > steps - last_second && b < m->nbody; ++b) {
      mjtNum velocity[6]; /* angular, then linear, of the body frame's origin in world axes */
      mj_objectVelocity(m, d, mjOBJ_XBODY, b, velocity, 0);
      const double speed = sqrt(velocity[3] * velocity[3] + velocity[4] * velocity[4] + velocity[5] * velocity[5]);
      if (speed > settled) {
        settled = speed;
        settled_body = b;
      }
    }
  }
  const char* joint = worst_dof >= 0 ? mj_id2name(m, mjOBJ_JOINT, m->dof_jntid[worst_dof]) : NULL;
  const char* body = settled_body >= 0 ? mj_id2name(m, mjOBJ_BODY, settled_body) : NULL;
  printf("%.17g %d %s %d %.17g %.17g %s\n", worst, worst_dof, joint ? joint : "-", worst_step, first ? d->qpos[2] : 0.0,
         settled, body ? body : "-");
  mj_deleteData(d);
  mj_deleteModel(m);
  return 0;
}
