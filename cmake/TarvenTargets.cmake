# One library target and one GoogleTest executable per folder.
#
#   tarven_library(<name> [DEPS <targets>...] [TEST_DEPS <targets>...])
#     Builds every src/*.cpp of the current folder into the static library <name>
#     (a header-only INTERFACE library when there is no source), with include/ public.
#     Adds <name>_tests from tests/*_test.cpp when there are any, each test run in its
#     own process by CTest.
include(GoogleTest)

# Headers nearly every test file parses: the standard library, Eigen, fmt and GoogleTest.
# Parsing them is a good part of a test file's compile time, so the test executables share
# one precompiled copy, built with the first of them (their compile flags agree).
set(TARVEN_TEST_PRECOMPILED_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <expected> <functional> <limits> <map>
  <memory> <optional> <span> <string> <string_view> <utility> <variant> <vector>
  <Eigen/Core> <Eigen/Geometry> <fmt/format.h> <gmock/gmock.h> <gtest/gtest.h>)

function(tarven_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name}
      PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  tarven_tests(${name} DEPS ${ARG_TEST_DEPS})
endfunction()

#   tarven_tests(<library> [DEPS <targets>...])
#     The folder's GoogleTest executable, linked to <library> and GoogleMock's main:
#     tests/*_test.cpp, plus the code its tests share in tests/support/*.cpp.
function(tarven_tests library)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  set(exe ${library}_tests)
  add_executable(${exe} ${tests} ${support})
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  # Line tables and function names are enough to place a failure in a test; full debug
  # information about every local would cost a quarter of the tests' compile time.
  target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  target_link_libraries(${exe} PRIVATE ${library} tarven-testing ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  get_property(pch_owner GLOBAL PROPERTY TARVEN_TEST_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${exe} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${exe} PRIVATE ${TARVEN_TEST_PRECOMPILED_HEADERS})
    set_property(GLOBAL PROPERTY TARVEN_TEST_PCH_OWNER ${exe})
  endif()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "TARVEN_TESTDATA=${PROJECT_SOURCE_DIR}/testdata"
    DISCOVERY_TIMEOUT 60)
endfunction()
