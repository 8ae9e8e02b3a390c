"""An independent NumPy model of testdata/mjcf/arm7.xml, read with xml.etree:
forward kinematics, point Jacobians, the joint-space inertia matrix and the
Newton-Euler bias force, in float64. Quaternions are (x, y, z, w) as tarvensim
exchanges them; Jacobian rows are angular first, linear last."""

import pathlib
import xml.etree.ElementTree as ET

import numpy as np

ARM7 = pathlib.Path(__file__).resolve().parents[3] / "testdata" / "mjcf" / "arm7.xml"
GRAVITY = np.array([0.0, 0.0, -9.81])


def _floats(text, default):
    return np.array([float(v) for v in text.split()]) if text is not None else np.array(default, dtype=float)


def quat_to_matrix(q):
    """(x, y, z, w) to a rotation matrix."""
    x, y, z, w = np.asarray(q, dtype=float) / np.linalg.norm(q)
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)],
    ])


def matrix_to_quat(r):
    """A rotation matrix to (x, y, z, w) with w >= 0."""
    w = np.sqrt(max(0.0, 1 + r[0, 0] + r[1, 1] + r[2, 2])) / 2
    x = np.sqrt(max(0.0, 1 + r[0, 0] - r[1, 1] - r[2, 2])) / 2
    y = np.sqrt(max(0.0, 1 - r[0, 0] + r[1, 1] - r[2, 2])) / 2
    z = np.sqrt(max(0.0, 1 - r[0, 0] - r[1, 1] + r[2, 2])) / 2
    x = np.copysign(x, r[2, 1] - r[1, 2])
    y = np.copysign(y, r[0, 2] - r[2, 0])
    z = np.copysign(z, r[1, 0] - r[0, 1])
    return np.array([x, y, z, w])


def axis_angle_matrix(axis, angle):
    a = np.asarray(axis, dtype=float)
    a = a / np.linalg.norm(a)
    k = np.array([[0, -a[2], a[1]], [a[2], 0, -a[0]], [-a[1], a[0], 0]])
    return np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * k @ k


def rotation_vector(r):
    """The axis-angle vector of a rotation matrix (angle below pi)."""
    angle = np.arccos(np.clip((np.trace(r) - 1) / 2, -1, 1))
    if angle < 1e-12:
        return np.zeros(3)
    v = np.array([r[2, 1] - r[1, 2], r[0, 2] - r[2, 0], r[1, 0] - r[0, 1]])
    return v / (2 * np.sin(angle)) * angle


def quat_angle(a, b):
    """The angle between two orientations given as (x, y, z, w)."""
    return 2 * np.arccos(np.clip(abs(np.dot(a / np.linalg.norm(a), b / np.linalg.norm(b))), 0, 1))


class Arm7:
    """The bodies of arm7.xml in document order (parents first), each with its
    placement in the parent, its inertial frame and its hinge (or none)."""

    def __init__(self, path=ARM7):
        self.bodies = []
        self.joint_ranges = []
        root = ET.parse(path).getroot()
        for body in root.find("worldbody").findall("body"):
            self._add(body, -1)
        self.num_dof = sum(b["joint"] is not None for b in self.bodies)
        self.hand = next(i for i, b in enumerate(self.bodies) if b["name"] == "hand")

    def _add(self, element, parent):
        quat_wxyz = _floats(element.get("quat"), [1, 0, 0, 0])
        inertial = element.find("inertial")
        joint = element.find("joint")
        dof = None
        if joint is not None:
            dof = sum(b["joint"] is not None for b in self.bodies)
            self.joint_ranges.append(_floats(joint.get("range"), [-np.inf, np.inf]))
        self.bodies.append({
            "name": element.get("name"),
            "parent": parent,
            "pos": _floats(element.get("pos"), [0, 0, 0]),
            "rot": quat_to_matrix(np.roll(quat_wxyz, -1)),
            "mass": float(inertial.get("mass")),
            "com": _floats(inertial.get("pos"), [0, 0, 0]),
            "inertia": np.diag(_floats(inertial.get("diaginertia"), [0, 0, 0])),
            "joint": None if joint is None else _floats(joint.get("axis"), [0, 0, 1]),
            "dof": dof,
        })
        index = len(self.bodies) - 1
        for child in element.findall("body"):
            self._add(child, index)

    def frames(self, q):
        """World rotation and origin of every body."""
        out = []
        for b in self.bodies:
            r_parent, p_parent = (np.eye(3), np.zeros(3)) if b["parent"] < 0 else out[b["parent"]]
            r = r_parent @ b["rot"]
            if b["joint"] is not None:
                r = r @ axis_angle_matrix(b["joint"], q[b["dof"]])
            out.append((r, p_parent + r_parent @ b["pos"]))
        return out

    def hand_pose(self, q):
        """The hand's world pose (x, y, z, i, j, k, w)."""
        r, p = self.frames(q)[self.hand]
        return np.concatenate([p, matrix_to_quat(r)])

    def _ancestors(self, index):
        while index >= 0:
            yield index
            index = self.bodies[index]["parent"]

    def point_jacobian(self, q, body, point):
        """6 x n Jacobian of the world point `point` moving with `body`."""
        frames = self.frames(q)
        jac = np.zeros((6, self.num_dof))
        for i in self._ancestors(body):
            b = self.bodies[i]
            if b["joint"] is None:
                continue
            r, p = frames[i]
            axis = r @ b["joint"]
            jac[:3, b["dof"]] = axis
            jac[3:, b["dof"]] = np.cross(axis, point - p)
        return jac

    def hand_jacobian(self, q):
        return self.point_jacobian(q, self.hand, self.hand_pose(q)[:3])

    def mass_matrix(self, q):
        """M = sum over bodies of m Jv^T Jv + Jw^T (R I R^T) Jw at each centre of mass."""
        frames = self.frames(q)
        m = np.zeros((self.num_dof, self.num_dof))
        for i, b in enumerate(self.bodies):
            r, p = frames[i]
            jac = self.point_jacobian(q, i, p + r @ b["com"])
            inertia = r @ b["inertia"] @ r.T
            m += b["mass"] * jac[3:].T @ jac[3:] + jac[:3].T @ inertia @ jac[:3]
        return m

    def inverse_dynamics(self, q, qd, qdd, gravity=GRAVITY):
        """Recursive Newton-Euler in world coordinates: tau = M qdd + c(q, qd) + g(q)."""
        frames = self.frames(q)
        n = len(self.bodies)
        w, dw, a0 = [np.zeros(3)] * n, [np.zeros(3)] * n, [np.zeros(3)] * n
        force, moment = [np.zeros(3) for _ in range(n)], [np.zeros(3) for _ in range(n)]
        for i, b in enumerate(self.bodies):
            r, p = frames[i]
            wp, dwp, ap, pp = ((np.zeros(3),) * 3 + (np.zeros(3),)) if b["parent"] < 0 else (
                w[b["parent"]], dw[b["parent"]], a0[b["parent"]], frames[b["parent"]][1])
            arm = p - pp
            a0[i] = ap + np.cross(dwp, arm) + np.cross(wp, np.cross(wp, arm))
            w[i], dw[i] = wp, dwp
            if b["joint"] is not None:
                z = r @ b["joint"]
                w[i] = wp + z * qd[b["dof"]]
                dw[i] = dwp + z * qdd[b["dof"]] + np.cross(wp, z * qd[b["dof"]])
            c = r @ b["com"]
            ac = a0[i] + np.cross(dw[i], c) + np.cross(w[i], np.cross(w[i], c))
            inertia = r @ b["inertia"] @ r.T
            f = b["mass"] * (ac - gravity)
            force[i] = f
            moment[i] = inertia @ dw[i] + np.cross(w[i], inertia @ w[i]) + np.cross(c, f)
        tau = np.zeros(self.num_dof)
        for i in reversed(range(n)):
            b = self.bodies[i]
            if b["joint"] is not None:
                tau[b["dof"]] = (frames[i][0] @ b["joint"]) @ moment[i]
            if b["parent"] >= 0:
                arm = frames[i][1] - frames[b["parent"]][1]
                force[b["parent"]] += force[i]
                moment[b["parent"]] += moment[i] + np.cross(arm, force[i])
        return tau

    def bias_force(self, q, qd):
        return self.inverse_dynamics(q, qd, np.zeros(self.num_dof))
