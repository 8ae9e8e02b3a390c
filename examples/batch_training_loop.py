"""A training-style loop over a batch of humanoids, in the manner of a Gymnasium vector env.

The humanoid of examples/humanoid.xml stands in 1,024 worlds stepped together on all
cores. Each iteration reads the observations of every world into NumPy arrays, lets a
policy (here a stand-in drawing random motor controls) choose the actions, writes them
as the worlds' controls, advances every world a few physics steps with `step_n`, and
computes rewards and episode ends. A world whose torso fell below a height, or whose
episode reached its step limit, is reset on its own (the other worlds go on) to the
initial pose with a little noise on the joints. Prints the episodes, the resets and
the steps per second, of the whole loop and of stepping alone.

    PYTHONPATH=build/python /usr/bin/python3 examples/batch_training_loop.py --worlds 1024 --iterations 100
"""

import argparse
import pathlib
import sys
import time

import numpy as np

import tarvensim

HUMANOID = pathlib.Path(__file__).resolve().parent / "humanoid.xml"
TORSO = "torso"
FALLEN_HEIGHT = 0.8  # m; the torso starts at 1.3 m
ROOT_DOF_POS = 7  # the free torso's position and quaternion come first in dof_pos


class HumanoidBatch:
    """reset() -> observations; step(actions) -> observations, rewards, terminated,
    truncated, as a Gymnasium vector environment with automatic per-world resets."""

    def __init__(self, worlds: int, frame_skip: int, max_episode_steps: int, seed: int):
        self.model = tarvensim._load_model_from_mjcf_urdf_file(str(HUMANOID))
        self.data = tarvensim.SceneData(self.model, [worlds])
        self.frame_skip, self.max_episode_steps = frame_skip, max_episode_steps
        self.rng = np.random.default_rng(seed)
        self.initial = self.model.compute_init_dof_pos()
        self.torso = [self.model.get_link_index(TORSO)]
        low, high = self.model.actuator_ctrl_limits
        self.action_low = np.where(np.isfinite(low), low, -1.0).astype(np.float32)
        self.action_high = np.where(np.isfinite(high), high, 1.0).astype(np.float32)
        # Link getters fill a given array (`out=`), so these buffers are reused every
        # step; dof_pos and dof_vel return fresh arrays.
        self.torso_state = np.empty((worlds, 1, 13), np.float32)  # pose (7), linear and angular velocity
        self.episode_steps = np.zeros(worlds, np.int64)
        self.stepping_seconds = 0.0

    @property
    def num_observations(self) -> int:
        return 13 + (self.model.num_dof_pos - ROOT_DOF_POS) + self.model.num_dof_vel

    def observe(self) -> np.ndarray:
        """(worlds, num_observations): the torso's state, the joint angles and all DoF velocities."""
        self.model.get_link_states(self.data, indices=self.torso, out=self.torso_state)
        return np.concatenate([self.torso_state[:, 0], self.data.dof_pos[:, ROOT_DOF_POS:], self.data.dof_vel], axis=1)

    def reset_worlds(self, which: np.ndarray) -> None:
        """Puts the worlds where `which` is True back to the initial pose, joints jittered
        by up to 0.05 rad, at rest; a view `data[which]` reaches only those worlds."""
        count = int(which.sum())
        if count == 0:
            return
        positions = np.tile(self.initial, (count, 1))
        positions[:, ROOT_DOF_POS:] += self.rng.uniform(-0.05, 0.05, (count, positions.shape[1] - ROOT_DOF_POS))
        velocities = np.zeros((count, self.model.num_dof_vel), np.float32)
        self.data[which].reset(self.model, positions, velocities, forward_kinematic=True)
        self.episode_steps[which] = 0

    def reset(self) -> np.ndarray:
        self.reset_worlds(np.ones(self.data.shape[0], bool))
        return self.observe()

    def step(self, actions: np.ndarray):
        self.data.actuator_ctrls = np.clip(actions, self.action_low, self.action_high)
        began = time.perf_counter()
        self.model.step_n(self.data, self.frame_skip)
        self.stepping_seconds += time.perf_counter() - began
        self.episode_steps += 1
        self.model.get_link_states(self.data, indices=self.torso, out=self.torso_state)
        height = self.torso_state[:, 0, 2]
        rewards = height - FALLEN_HEIGHT  # staying up pays; the reward falls as the torso sinks
        terminated = height < FALLEN_HEIGHT
        truncated = ~terminated & (self.episode_steps >= self.max_episode_steps)
        # Ended worlds start again at once; their observation is the new episode's first.
        self.reset_worlds(terminated | truncated)
        return self.observe(), rewards, terminated, truncated


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--worlds", type=int, default=1024, help="worlds stepped together (default 1024)")
    parser.add_argument("--iterations", type=int, default=100, help="policy steps (default 100)")
    parser.add_argument("--frame-skip", type=int, default=4, help="physics steps per policy step (default 4)")
    parser.add_argument("--max-episode-steps", type=int, default=200, help="policy steps per episode (default 200)")
    parser.add_argument("--seed", type=int, default=0, help="seed of the resets and the random policy")
    args = parser.parse_args(argv)
    if min(args.worlds, args.iterations, args.frame_skip, args.max_episode_steps) < 1:
        parser.error("--worlds, --iterations, --frame-skip and --max-episode-steps must be at least 1")

    env = HumanoidBatch(args.worlds, args.frame_skip, args.max_episode_steps, args.seed)
    policy_rng = np.random.default_rng(args.seed + 1)
    timestep = env.model.options.timestep
    print(f"model: {HUMANOID.name}: {env.model.num_actuators} motors; {args.worlds} worlds, "
          f"{env.num_observations} observations each, {args.frame_skip} physics steps "
          f"({args.frame_skip * timestep * 1000:g} ms) per policy step")

    began = time.perf_counter()
    observations = env.reset()
    returns = np.zeros(args.worlds)
    finished_returns, falls, timeouts = [], 0, 0
    for _ in range(args.iterations):
        actions = policy_rng.uniform(env.action_low, env.action_high, (args.worlds, env.model.num_actuators))
        observations, rewards, terminated, truncated = env.step(actions.astype(np.float32))
        returns += rewards
        ended = terminated | truncated
        finished_returns += returns[ended].tolist()
        returns[ended] = 0.0
        falls += int(terminated.sum())
        timeouts += int(truncated.sum())
    wall = time.perf_counter() - began

    world_steps = args.worlds * args.iterations * args.frame_skip
    print(f"ran {args.iterations} policy steps: {world_steps} world steps, "
          f"{world_steps * timestep:.1f} simulated seconds in all")
    print(f"episodes ended: {falls} falls (torso below {FALLEN_HEIGHT} m), {timeouts} at the step limit; "
          f"mean return of ended episodes {np.mean(finished_returns) if finished_returns else 0.0:.3f}")
    print(f"observations finite: {'yes' if np.isfinite(observations).all() else 'no'}, shape {observations.shape}")
    print(f"steps per second (whole loop): {world_steps / wall:,.0f}")
    print(f"steps per second (step_n alone): {world_steps / env.stepping_seconds:,.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
