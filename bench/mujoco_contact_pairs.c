/* Steps an MJCF file in MuJoCo for STEPS steps from its initial state, its velocities
 * changed by the nv numbers on standard input (none: as the file has them), and prints
 * each geom's body ("g GEOM BODY NAME"), each body's parent ("b BODY PARENT"), then each
 * step's contact count ("s NCON") and contacts ("c GEOM1 GEOM2 DIST"). Compiled and run
 * by contact_kinds.py. */
#include <stdio.h>
#include <stdlib.h>

#include <mujoco/mujoco.h>

#include "mujoco_model.h"

int main(int argc, char** argv) {
  mjModel* m = load_model(argc, argv, 2, "MODEL.xml STEPS < VELOCITY_CHANGES");
  mjData* d = mj_makeData(m);
  for (int i = 0; i < m->nv; ++i) {
    double change;
    if (scanf("%lf", &change) != 1) break;
    d->qvel[i] += change;
  }
  for (int g = 0; g < m->ngeom; ++g) {
    const char* name = mj_id2name(m, mjOBJ_BODY, m->geom_bodyid[g]);
    printf("g %d %d %s\n", g, m->geom_bodyid[g], name ? name : "world");
  }
  for (int b = 0; b < m->nbody; ++b) printf("b %d %d\n", b, m->body_parentid[b]);
  const int steps = atoi(argv[2]);
  for (int step = 0; step < steps; ++step) {
    mj_step(m, d);
    printf("s %d\n", d->ncon);
    for (int c = 0; c < d->ncon; ++c)
      printf("c %d %d %.6g\n", d->contact[c].geom1, d->contact[c].geom2, d->contact[c].dist);
  }
  mj_deleteData(d);
  mj_deleteModel(m);
  return 0;
}
