/* The model of a MuJoCo stepper's first argument: exits with 2 (printing `usage`) when
 * the stepper has not `count` arguments, and with 1 when MuJoCo refuses the file. */
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <mujoco/mujoco.h>

static mjModel* load_model(int argc, char** argv, int count, const char* usage) {
  if (argc != count + 1) {
    fprintf(stderr, "usage: %s %s\n", argv[0], usage);
    exit(2);
  }
  char error[1000];
  mjModel* m = mj_loadXML(argv[1], NULL, error, sizeof error);
  if (!m) {
    fprintf(stderr, "%s\n", error);
    exit(1);
  }
  return m;
}
