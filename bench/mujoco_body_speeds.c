/* Steps an MJCF file in MuJoCo from its initial state, with one DOF's starting velocity
 * nudged unless DOF is -1, and prints after every EVERY steps the largest speed of the
 * frame origins of the named bodies. Compiled and run by humanoid100_arm_speeds.py. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <mujoco/mujoco.h>

int main(int argc, char** argv) {
  if (argc < 7) {
    fprintf(stderr, "usage: %s MODEL.xml DOF CHANGE STEPS EVERY BODY...\n", argv[0]);
    return 2;
  }
  char error[1000];
  mjModel* m = mj_loadXML(argv[1], NULL, error, sizeof error);
  if (!m) {
    fprintf(stderr, "%s\n", error);
    return 1;
  }
  mjData* d = mj_makeData(m);
  const int dof = atoi(argv[2]), steps = atoi(argv[4]), every = atoi(argv[5]);
  if (dof >= m->nv || every < 1) {
    fprintf(stderr, "DOF %d is not one of the model's %d velocities, or EVERY is under 1\n", dof, m->nv);
    return 2;
  }
  if (dof >= 0) d->qvel[dof] += atof(argv[3]);
  for (int i = 6; i < argc; ++i) {
    if (mj_name2id(m, mjOBJ_BODY, argv[i]) < 0) {
      fprintf(stderr, "no body named %s\n", argv[i]);
      return 2;
    }
  }
  for (int step = 1; step <= steps; ++step) {
    mj_step(m, d);
    if (step % every) continue;
    double fastest = 0.0;
    for (int i = 6; i < argc; ++i) {
      mjtNum velocity[6]; /* angular, then linear, of the body frame's origin in world axes */
      mj_objectVelocity(m, d, mjOBJ_XBODY, mj_name2id(m, mjOBJ_BODY, argv[i]), velocity, 0);
      fastest = fmax(fastest, sqrt(velocity[3] * velocity[3] + velocity[4] * velocity[4] + velocity[5] * velocity[5]));
    }
    printf("%.17g\n", fastest);
  }
  mj_deleteData(d);
  mj_deleteModel(m);
  return 0;
}
