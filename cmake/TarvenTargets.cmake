# One library target and one GoogleTest executable per folder.
#
#   tarven_library(<name> [SPEED | QUICK_COMPILE] [BATCH_SIZE <n>] [DEPS <targets>...] [PUBLIC <targets>...]
#                  [TEST_DEPS <targets>...] [TEST_REFERENCES <targets>...] [GPU_TEST_DEPS <targets>...]
#                  [EXCLUDE <dirs>...])
#     Builds every src/*.cpp of the current folder into the static library <name>
#     (a header-only INTERFACE library when there is no source), with include/ public;
#     sources under the EXCLUDE folders (relative to src/) are left to the caller.
#     DEPS are linked PRIVATE: a folder's users see only what PUBLIC names, the folders
#     whose headers its own public headers include (scripts/check-includes holds every
#     include to that). Packages' targets (Eigen3::Eigen, fmt::fmt, ...) stay PUBLIC: their
#     headers and definitions must agree on both sides. The folder's tests link its DEPS.
#     SPEED marks a library that runs in every simulation step: it is compiled -O3.
#     QUICK_COMPILE marks one off the step whose compile time matters more than its run
#     time (reading and converting model files): it is compiled -O1.
#     Its files compile BATCH_SIZE (default 8, 4 with SPEED) to a translation unit: fewer
#     for a folder whose files are each long to optimise, where batching saves little
#     parsing and makes one unit too long to wait for.
#     Adds <name>_tests from tests/*_test.cpp when there are any, each test run in its
#     own process by CTest; tests/gpu/ and tests/window/ make their own executables
#     (tarven_gpu_tests, tarven_window_tests) when TARVEN_RENDER is on; those link
#     GPU_TEST_DEPS besides TEST_DEPS (app-framework-testing, say).
#     TEST_REFERENCES are test-only reference libraries the tests link too (MuJoCo, say),
#     found with find_package(... ${TARVEN_REFERENCE_REQUIRED}): required natively; a cross
#     build, which runs only the kernel libraries' tests, makes no tests where one is missing.
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  set(TARVEN_REFERENCE_REQUIRED QUIET)
else()
  set(TARVEN_REFERENCE_REQUIRED REQUIRED)
endif()

# Headers nearly every test file parses: the standard library, Eigen, fmt and GoogleTest.
# Parsing them is a good part of a test file's compile time, so the test executables share
# one precompiled copy, built with the first of them (their compile flags agree).
set(TARVEN_TEST_PRECOMPILED_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <expected> <functional> <limits> <map>
  <memory> <optional> <span> <string> <string_view> <utility> <variant> <vector>
  <Eigen/Core> <Eigen/Geometry> <fmt/format.h> <gmock/gmock.h> <gtest/gtest.h>)

# The libraries' share of those headers (no GoogleTest), precompiled once with the first
# library and reused by the others: parsing them was a third to a half of a typical
# library file's compile time. Libraries compile position-independent and the tests as
# executables, so the two cannot share one copy.
set(TARVEN_LIBRARY_PRECOMPILED_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <expected> <functional> <limits> <map>
  <memory> <optional> <span> <string> <string_view> <utility> <variant> <vector>
  <Eigen/Core> <Eigen/Geometry> <fmt/format.h>)

# The application framework's headers that most of the viewer stack's files include: its
# app, ECS and render core. Parsing them and instantiating their templates cost a viewer
# file several seconds before its own code; the libraries that link the framework share
# one precompiled copy of them beside the common headers (not the framework itself: its
# files see a definition of their own, and GCC takes a precompiled header only where the
# command line defines the same macros).
set(TARVEN_FRAMEWORK_PRECOMPILED_HEADERS
  <app_framework/app/app.hpp> <app_framework/asset/assets.hpp> <app_framework/ecs/commands.hpp>
  <app_framework/ecs/query.hpp> <app_framework/ecs/world.hpp> <app_framework/image/image.hpp>
  <app_framework/pbr/lights.hpp> <app_framework/render/camera.hpp> <app_framework/render/core_3d.hpp>
  <app_framework/render/gpu_render.hpp> <app_framework/render/render_plugin.hpp>
  <app_framework/render/view.hpp> <app_framework/transform/transform.hpp>)

# Test files that cannot share a translation unit with their neighbours, one path a line.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity-alone.txt TARVEN_UNITY_ALONE REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/unity-alone.txt)

#   tarven_shared_precompiled_headers(<target> <owner property> <headers>...)
#     The first target given an owner property precompiles the headers; every later one
#     reuses that copy (their compile flags agree).
function(tarven_shared_precompiled_headers target property)
  get_property(owner GLOBAL PROPERTY ${property})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    set_property(GLOBAL PROPERTY ${property} ${target})
  endif()
endfunction()

function(tarven_library name)
  cmake_parse_arguments(ARG "SPEED;QUICK_COMPILE" "BATCH_SIZE" "DEPS;PUBLIC;TEST_DEPS;TEST_REFERENCES;GPU_TEST_DEPS;EXCLUDE" ${ARGN})
  # GCC bounds the code that inlining may add to a unit as a share of the unit: in units
  # of eight, the step's libraries inlined less and a humanoid step took 3 % more
  # instructions than in units of four, which they keep.
  if(NOT ARG_BATCH_SIZE AND ARG_SPEED)
    set(ARG_BATCH_SIZE 4)
  elseif(NOT ARG_BATCH_SIZE)
    set(ARG_BATCH_SIZE 8)
  endif()
  set(public_deps ${ARG_PUBLIC})
  set(private_deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep MATCHES "::" OR dep IN_LIST ARG_PUBLIC)
      list(APPEND public_deps ${dep})
    else()
      list(APPEND private_deps ${dep})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES public_deps)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/src/${dir}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name}
      PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${public_deps} PRIVATE ${private_deps})
    # The precompiled headers include Eigen and fmt, whether or not the library uses them.
    target_link_libraries(${name} PRIVATE Eigen3::Eigen fmt::fmt)
    _tarven_unity_batches(${name} ${ARG_BATCH_SIZE})
    if(ARG_SPEED)
      # At -O3 (more inlining, unrolled and vectorised loops) a humanoid step took 2.5 %
      # fewer instructions and about 4 % less time than at -O2, with the same bits: no
      # contraction and no fast math either way. It costs about a tenth more compile
      # time. A file gets its precompiled header's optimisation level, so these libraries
      # share a header precompiled at -O3.
      # Position-independent code lets another library replace any function with default
      # visibility, so GCC would not inline or specialise a call to a function of the same
      # translation unit (a unity batch holds several files); nothing replaces them, the
      # module binds them to itself (-Bsymbolic-functions). Allowed to, the free sphere's
      # step took about 3 % less time, with the same bits.
      # Functions start on 64-byte lines (GCC's default is 16): where a function begins
      # within the processor's fetch and decoded-instruction windows then no longer moves
      # with the size of the code before it. Without it two builds of one source differed
      # by up to 4 % in the free sphere's step; with it the sphere's step took 1-2 % less
      # time than the best of them and the humanoid's no more.
      target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O3> -fno-semantic-interposition
                                             -falign-functions=64)
      tarven_shared_precompiled_headers(${name} TARVEN_SPEED_LIBRARY_PCH_OWNER ${TARVEN_LIBRARY_PRECOMPILED_HEADERS})
    elseif(ARG_QUICK_COMPILE)
      # The model readers and converters spend their compile time optimising the code
      # their record declarations generate: at -O1 the scene descriptor and the MJCF
      # parser compiled in about a third less time (in units of four, where at -O2 they
      # took units of two), the other readers a tenth less. Reading the humanoid's MJCF
      # file took about a tenth longer, half a millisecond either way.
      target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
      tarven_shared_precompiled_headers(${name} TARVEN_QUICK_LIBRARY_PCH_OWNER ${TARVEN_LIBRARY_PRECOMPILED_HEADERS})
    elseif(TARVEN_RENDER AND "app-framework" IN_LIST ARG_DEPS)
      tarven_shared_precompiled_headers(${name} TARVEN_FRAMEWORK_LIBRARY_PCH_OWNER
                                        ${TARVEN_LIBRARY_PRECOMPILED_HEADERS} ${TARVEN_FRAMEWORK_PRECOMPILED_HEADERS})
    else()
      tarven_shared_precompiled_headers(${name} TARVEN_LIBRARY_PCH_OWNER ${TARVEN_LIBRARY_PRECOMPILED_HEADERS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${public_deps} ${private_deps})
  endif()
  foreach(reference IN LISTS ARG_TEST_REFERENCES)
    if(NOT TARGET ${reference})
      return()
    endif()
  endforeach()
  list(APPEND ARG_TEST_DEPS ${ARG_TEST_REFERENCES})
  tarven_tests(${name} DEPS ${private_deps} ${ARG_TEST_DEPS})
  if(TARVEN_RENDER)
    tarven_gpu_tests(${name} DEPS ${private_deps} ${ARG_TEST_DEPS} ${ARG_GPU_TEST_DEPS})
    tarven_window_tests(${name} DEPS ${private_deps} ${ARG_TEST_DEPS} ${ARG_GPU_TEST_DEPS})
  endif()
endfunction()

#   tarven_test_working_dir(<out>)
#     The working folder of the current folder's tests: a scratch folder in its build
#     tree, so that whatever a test writes to a relative path stays out of the sources.
#     Tests find their data through TARVEN_TESTDATA.
function(tarven_test_working_dir out)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/test-work)
  file(MAKE_DIRECTORY ${dir})
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# The tests' state folder (XDG_STATE_HOME), where the viewer's simulation.log goes: in the
# build tree, not the user's own.
set(TARVEN_TEST_STATE_HOME ${PROJECT_BINARY_DIR}/test-state)

#   tarven_tests(<library> [DEPS <targets>...])
#     The folder's GoogleTest executable, linked to <library> and GoogleMock's main:
#     tests/*_test.cpp, plus the code its tests share in tests/support/*.cpp.
function(tarven_tests library)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  # The GPU and window tests need a device or a display: they have executables of their own.
  list(FILTER tests EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/tests/(gpu|window)/")
  if(NOT tests)
    return()
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  _tarven_test_executable(${library}_tests ${library} "${tests};${support}" "${ARG_DEPS}" 8)
  tarven_test_working_dir(work)
  gtest_discover_tests(${library}_tests
    WORKING_DIRECTORY ${work}
    PROPERTIES ENVIRONMENT "TARVEN_TESTDATA=${PROJECT_SOURCE_DIR}/testdata;XDG_STATE_HOME=${TARVEN_TEST_STATE_HOME}"
    DISCOVERY_TIMEOUT 60)
endfunction()

function(_tarven_test_executable exe library sources deps batch_size)
  add_executable(${exe} ${sources})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  # Line tables and function names are enough to place a failure in a test; full debug
  # information about every local would cost a quarter of the tests' compile time. Test
  # code mostly calls the libraries (built -O2): -Og compiles it a sixth faster than -O1
  # (which is a sixth faster than -O2) and still inlines the small functions it calls. A
  # file compiled with a precompiled header gets the header's optimisation level, so the
  # shared header is built with these options too.
  target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1 -Og>)
  target_link_libraries(${exe} PRIVATE ${library} tarven-testing ${deps} GTest::gmock GTest::gtest_main)
  if(TARVEN_RENDER AND (library STREQUAL "app-framework" OR "app-framework" IN_LIST deps))
    tarven_shared_precompiled_headers(${exe} TARVEN_FRAMEWORK_TEST_PCH_OWNER
                                      ${TARVEN_TEST_PRECOMPILED_HEADERS} ${TARVEN_FRAMEWORK_PRECOMPILED_HEADERS})
  else()
    tarven_shared_precompiled_headers(${exe} TARVEN_TEST_PCH_OWNER ${TARVEN_TEST_PRECOMPILED_HEADERS})
  endif()
  # Most test files parse the same library headers and instantiate the same templates
  # (records, models, apps, matchers): that shared part, not the tests themselves, is
  # most of a unit's time (a unit of the application's tests took about 26 s with four
  # files and 33 s with eight). So <batch size> files share a unit: eight for the unit
  # tests; four for the GPU and window tests, whose files each build whole render apps
  # and would make units of over 40 s. A test file whose file-local names or using-
  # directives another file shares keeps them in a namespace named after the file (inside
  # the library's namespace where the file opens one); one that cannot (it registers a
  # type name, say) compiles alone (cmake/unity-alone.txt).
  _tarven_unity_batches(${exe} ${batch_size})
endfunction()

#   _tarven_unity_batches(<target> <batch size>)
#     Compiles the target's files <batch size> to a translation unit, except those
#     cmake/unity-alone.txt lists: the listed files of the current folder, also those the
#     folder adds to the target itself (target_sources).
function(_tarven_unity_batches target batch_size)
  if(NOT TARVEN_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(relative IN LISTS TARVEN_UNITY_ALONE)
    string(FIND "${relative}" "${folder}/" at)
    if(at EQUAL 0)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${relative} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# What every GPU and window test process sees: lavapipe as the only driver, two rasteriser
# threads, a private runtime folder, the tests' state folder, and the validation layer with
# its error recorder on.
# gtest_discover_tests runs the listing and every test through the target's emulator
# command, which sets them (a list-valued ENVIRONMENT property would not survive it).
set(TARVEN_LAVAPIPE_ICD /usr/share/vulkan/icd.d/lvp_icd.x86_64.json)
function(_tarven_gpu_launcher out)
  set(runtime_dir ${PROJECT_BINARY_DIR}/test-runtime)
  file(MAKE_DIRECTORY ${runtime_dir})
  file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(${out} ${CMAKE_COMMAND} -E env
    "TARVEN_TESTDATA=${PROJECT_SOURCE_DIR}/testdata"
    "TARVEN_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output"
    "XDG_STATE_HOME=${TARVEN_TEST_STATE_HOME}"
    "VK_ICD_FILENAMES=${TARVEN_LAVAPIPE_ICD}"
    "LP_NUM_THREADS=2"
    "XDG_RUNTIME_DIR=${runtime_dir}"
    "TARVEN_VK_VALIDATION=1"
    PARENT_SCOPE)
endfunction()

# The Vulkan loader unloads the driver and the validation layer with the last instance;
# a sanitized run's leak check at exit needs them mapped (app-framework/testing/src/
# vulkan_libraries_held.cpp), so every GPU and window test process holds them, fixture
# or not. The holder is defined later than the first folders' tests are: its name is
# looked up when the build is generated.
function(_tarven_hold_vulkan_libraries exe)
  target_link_libraries(${exe} PRIVATE $<TARGET_NAME_IF_EXISTS:app-framework-vulkan-held>)
endfunction()

#   tarven_gpu_tests(<library> [DEPS <targets>...])
#     <library>_gpu_tests from tests/gpu/*_test.cpp and tests/gpu/support/*.cpp, headless
#     Vulkan on lavapipe, labelled gpu.
function(tarven_gpu_tests library)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/gpu/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/gpu/support/*.cpp)
  set(exe ${library}_gpu_tests)
  _tarven_test_executable(${exe} ${library} "${tests};${support}" "${ARG_DEPS}" 4)
  _tarven_hold_vulkan_libraries(${exe})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/gpu)
  _tarven_gpu_launcher(launcher)
  set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  tarven_test_working_dir(work)
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${work}
    PROPERTIES LABELS gpu
    DISCOVERY_TIMEOUT 60)
endfunction()

#   tarven_window_tests(<library> [DEPS <targets>...])
#     <library>_window_tests from tests/window/*_test.cpp and tests/window/support/*.cpp,
#     labelled window: each test runs under an Xvfb server and a runtime directory of its
#     own (scripts/with-own-display), with the GPU tests' environment, side by side with
#     the others; each counts as two processors (lavapipe's two threads), and a hang
#     fails after ten minutes.
function(tarven_window_tests library)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/window/support/*.cpp)
  set(exe ${library}_window_tests)
  _tarven_test_executable(${exe} ${library} "${tests};${support}" "${ARG_DEPS}" 4)
  _tarven_hold_vulkan_libraries(${exe})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/window)
  _tarven_gpu_launcher(launcher)
  set_target_properties(${exe} PROPERTIES
    CROSSCOMPILING_EMULATOR "${launcher};${PROJECT_SOURCE_DIR}/scripts/with-own-display;-s;-screen 0 1280x800x24")
  tarven_test_working_dir(work)
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${work}
    PROPERTIES LABELS window PROCESSORS 2 TIMEOUT 600
    DISCOVERY_TIMEOUT 120)
endfunction()

# The library's tests once more on the baseline kernels only (TARVEN_SIMD=baseline), as a
# processor without AVX2 runs them: for a library with kernels compiled for AVX2 beside
# their baseline forms.
function(tarven_baseline_kernel_tests library)
  add_test(NAME ${library}_tests.baseline_kernels COMMAND ${library}_tests)
  tarven_test_working_dir(work)
  set_tests_properties(${library}_tests.baseline_kernels PROPERTIES
    WORKING_DIRECTORY ${work}
    ENVIRONMENT "TARVEN_TESTDATA=${PROJECT_SOURCE_DIR}/testdata;XDG_STATE_HOME=${TARVEN_TEST_STATE_HOME};TARVEN_SIMD=baseline")
endfunction()
