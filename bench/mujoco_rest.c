/* Steps an MJCF file whose first joint is a free joint in MuJoCo for STEPS steps and
 * prints the body's largest speed and spin (|qvel[0:3]|, |qvel[3:6]|), sampled every
 * EVERY steps from step FROM on. Compiled and run by hfield_rest_table.py. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <mujoco/mujoco.h>

#include "mujoco_model.h"

int main(int argc, char** argv) {
  mjModel* m = load_model(argc, argv, 4, "MODEL.xml STEPS FROM EVERY");
  if (m->njnt < 1 || m->jnt_type[0] != mjJNT_FREE) {
    fprintf(stderr, "the first joint is not a free joint\n");
    mj_deleteModel(m);
    return 1;
  }
  mjData* d = mj_makeData(m);
  const int steps = atoi(argv[2]), from = atoi(argv[3]), every = atoi(argv[4]);
  double speed = 0.0, spin = 0.0;
  for (int step = 1; step <= steps; ++step) {
    mj_step(m, d);
    if (step > from && every > 0 && (step - from) % every == 0) {
      const mjtNum* v = d->qvel;
      speed = fmax(speed, sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
      spin = fmax(spin, sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]));
    }
  }
  printf("%.3e %.3e\n", speed, spin);
  mj_deleteData(d);
  mj_deleteModel(m);
  return 0;
}
