"""init_thread_pool: argument rules and pool errors. The pool exists once per
process, so every case runs in a fresh interpreter."""


def test_refused_options_leave_the_pool_unbuilt(run_python):
    result = run_python(
        """
        import os, tarvensim
        # A core this process may run on: the cores it may not use are refused first.
        first = min(os.sched_getaffinity(0))

        def error_of(**kwargs):
            try:
                tarvensim.init_thread_pool(**kwargs)
            except BaseException as e:
                return type(e).__name__, str(e)
            return None

        print(error_of(core_ids=[]))
        print(error_of(core_ids=[first, 99999, 99998]))
        print(error_of(core_ids="01"))
        print(error_of(core_ids=5))
        print(error_of(core_ids=[first, "1"]))
        print(error_of(num_threads=1.5))
        print(error_of(num_threads=-1))
        # None of these built the pool: a valid call still succeeds, once.
        print(error_of(num_threads=2))
        print(error_of())
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        "('RuntimeError', 'CPU affinity core list is empty')",
        "('RuntimeError', 'CPU core id 99999 is not available')",
        "('TypeError', 'core_ids: expected list[int], got str')",
        "('TypeError', 'core_ids: expected list[int], got int')",
        "('TypeError', \"argument 'core_ids': 'str' object cannot be interpreted as an integer\")",
        "('TypeError', \"argument 'num_threads': 'float' object cannot be interpreted as an integer\")",
        "('OverflowError', 'num_threads must be >= 0, got -1')",
        "None",
        "('RuntimeError', 'shared worker thread pool is already initialized')",
    ]


def test_pinned_pool_from_a_tuple_of_ids(run_python):
    result = run_python(
        """
        import os, tarvensim
        first = min(os.sched_getaffinity(0))
        tarvensim.init_thread_pool(num_threads=3, core_ids=(first,))
        print("ok")
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "ok"


def test_signature_is_documented():
    import tarvensim

    assert tarvensim.init_thread_pool.__doc__.splitlines()[0] == (
        "init_thread_pool(num_threads=None, core_ids=None)"
    )


def test_the_first_batch_loop_builds_the_default_pool(run_python):
    result = run_python(
        """
        import tarvensim
        model = tarvensim.load_mjcf_str("<mujoco/>")
        model.step(tarvensim.SceneData(model, [3]))
        try:
            tarvensim.init_thread_pool(num_threads=2)
        except RuntimeError as e:
            print(e)
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "shared worker thread pool is already initialized"
