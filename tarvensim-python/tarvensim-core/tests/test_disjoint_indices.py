"""DisjointIndices, and the views of a SceneData that it selects."""

import numpy as np
import pytest

import tarvensim


@pytest.mark.parametrize(
    "indices, size",
    [
        ([3, 1, 3, 2], 3),
        ((0,), 1),
        (np.array([5, 4], np.uint32), 2),
        (np.array([3, 1, 3, 2, 1], np.int64), 3),
        ([False, True, True, False], 2),
        (np.array([False, False]), 0),
        ([], 0),
    ],
)
def test_sizes(indices, size):
    selection = tarvensim.DisjointIndices(indices)
    assert selection.size == len(selection) == size


class OnlyItems:
    """Answers every index and has no length: not a list of indices."""

    def __getitem__(self, index):
        return 0


@pytest.mark.parametrize("indices", [[1, -1], "12", [0.5], 3, [[1]], np.zeros((2, 2), np.int64), OnlyItems()])
def test_invalid_input(indices):
    with pytest.raises(TypeError, match="^Invalid input type for DisjointIndices$"):
        tarvensim.DisjointIndices(indices)


def test_views_follow_the_set_order(humanoid):
    data = tarvensim.SceneData(humanoid, [4])
    data.set_dof_vel(np.arange(4 * 9, dtype=np.float32).reshape(4, 9))
    view = data[tarvensim.DisjointIndices([3, 1, 3])]
    assert view.shape == (2,)
    assert np.array_equal(view.dof_vel, data.dof_vel[[3, 1]])
    assert np.array_equal(data[tarvensim.DisjointIndices(np.array([3, 1, 3]))].dof_vel, view.dof_vel)
    assert np.array_equal(humanoid.get_link_poses(data.get(tarvensim.DisjointIndices([2, 0]))),
                          humanoid.get_link_poses(data)[[2, 0]])
    # Selecting from a listed view maps through its list: position 1 of [3, 1] is world 1.
    assert np.array_equal(view[tarvensim.DisjointIndices([1])].dof_vel, data.dof_vel[[1]])
    assert np.array_equal(view[0].dof_vel, data.dof_vel[3])
    humanoid.step(view)  # steps worlds 3 and 1 only
    assert data.dof_pos[0].tolist() == data.dof_pos[2].tolist()
    assert data.dof_pos[3].tolist() != data.dof_pos[2].tolist()


@pytest.mark.parametrize(
    "batch, selection, error, text",
    [
        ([4], [1, 4], IndexError, "index out of bounds: the len is 4 but the index is 4"),
        (None, [0], IndexError, "not supported in non-batch data"),
    ],
)
def test_selection_errors(humanoid, batch, selection, error, text):
    data = tarvensim.SceneData(humanoid) if batch is None else tarvensim.SceneData(humanoid, batch)
    with pytest.raises(error) as caught:
        data[tarvensim.DisjointIndices(selection)]
    assert str(caught.value) == text
