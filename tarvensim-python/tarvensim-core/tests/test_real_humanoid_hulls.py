"""The maker's MJCF of a humanoid with hands (../shared/real-robots): every mesh of it
loads as its own convex hull, none as the stand-in box."""

from conftest import REPO_ROOT
import pytest

H1_2 = REPO_ROOT.parent / "shared/real-robots/unitree_ros/robots/h1_2_description/h1_2.xml"


def test_loading_the_humanoid_logs_no_convex_hull_fallback(run_python):
    if not H1_2.exists():
        pytest.skip(f"the real robots are not there: {H1_2} (../shared/real-robots beside the repository)")
    process = run_python(f"""
        import tarvensim
        model = tarvensim._load_model_from_mjcf_urdf_file({str(H1_2)!r})
        print(model.num_dof_vel)
    """)
    assert process.returncode == 0, process.stderr
    assert "convex hull" not in process.stderr, process.stderr
    assert "fallback" not in process.stderr, process.stderr
