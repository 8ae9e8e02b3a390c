/*
 * Lets Python choose the size and core pinning of the shared worker pool. The arguments are
 * converted under the interpreter lock, the pool is created without it, and a failure is raised
 * after the lock is back.
 */
#include "thread_pool_functions.hpp"

#include "binding_kit/arguments.hpp"
#include "binding_kit/interpreter_lock.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/stub_records.hpp"
#include "tarven_utils/thread_pool.hpp"

namespace py = pybind11;

namespace tarvensim_python {

namespace {

constexpr const char* kInitThreadPoolDoc = R"(init_thread_pool(num_threads=None, core_ids=None)
Sets up the shared worker pool that batch operations run on.

Call it once, before the first batch step or batch getter; afterwards the pool
exists and the call fails. Without arguments the pool has one worker per CPU core
available to the process, each pinned to its own core.

Beside other work (a shared machine, a build, other processes stepping) a pinned
worker waits for its core while another program runs there, and a batch step ends
with its slowest worker; an unpinned pool of as many workers
(init_thread_pool(num_threads=N)) lets the system move them to idle cores and is
faster then: a batch step_n of 1,024 humanoids beside 4 busy processes on 15 cores
ran 116,500 world steps/s pinned and 185,800 unpinned (bench/pool_beside_load.py,
medians of 5 alternating runs).

A process made by fork() (os.fork, multiprocessing's "fork" start method) has
none of its parent's worker threads: its first batch operation starts a fresh
pool with the parent pool's size and core ids, unless it calls init_thread_pool
first to choose others.

Args:
    num_threads (int, optional): number of workers; None or 0 for one per available
        core. Given without core_ids, the workers are not pinned.
    core_ids (Sequence[int], optional): CPU core ids to pin the workers to, reused
        round-robin when there are fewer ids than workers.

Raises:
    RuntimeError: the pool exists already, the core ids cannot be used, or the
        workers cannot start (too little memory for num_threads threads, say);
        no pool is made then.
)";

// An argument that cannot be converted raises before the pool is touched, so a corrected call can
// still follow.
void init_thread_pool(py::handle num_threads, py::handle core_ids) {
  // Braced initializers run in order, so a bad `num_threads` is reported before a bad `core_ids`.
  // None stays an empty optional, leaving the default to the pool code.
  tarven_utils::thread_pool::ThreadPoolOptions options{
      .num_threads = binding_kit::extract_optional_usize(num_threads, "num_threads"),
      .core_ids = binding_kit::extract_optional_usize_list(core_ids, "core_ids"),
  };
  // The lambda bounds the unlocked stretch: `released` is destroyed when it returns, so the lock
  // is held again before the result is examined. Other Python threads can run while the workers
  // start.
  auto result = [&] {
    binding_kit::ReleasedLock released;
    return tarven_utils::thread_pool::init(std::move(options));
  }();
  // Thrown outside the lambda, because turning it into a Python exception needs the lock.
  if (!result) throw std::runtime_error(result.error().message());
}

// The default texts must match the `py::none()` defaults given at registration.
constexpr binding_kit::StubArgument kInitThreadPoolArguments[] = {{"num_threads", "None"}, {"core_ids", "None"}};
constexpr binding_kit::FunctionStub kInitThreadPoolStub{"tarvensim", "init_thread_pool", kInitThreadPoolArguments,
                                                        "None", kInitThreadPoolDoc};
// Records the stub during static initialization, independently of the binding call below.
const binding_kit::StubRegistration kInitThreadPoolRegistration(kInitThreadPoolStub);

}  // namespace

void add_thread_pool_functions(py::module_& module) {
  // Name and doc come from the stub record, so the bound function and its stub cannot differ in
  // them.
  binding_kit::def(module, kInitThreadPoolStub.name, &init_thread_pool, py::arg("num_threads") = py::none(),
                   py::arg("core_ids") = py::none(), kInitThreadPoolStub.doc);
}

}  // namespace tarvensim_python
