# One library target and one GoogleTest executable per folder.
#
#   tarven_library(<name> [HEAVY] [DEPS <targets>...] [TEST_DEPS <targets>...])
#     Builds every src/*.cpp of the current folder into the static library <name>
#     (a header-only INTERFACE library when there is no source), with include/ public.
#     Adds <name>_tests from tests/*_test.cpp when there are any, each test run in its
#     own process by CTest. HEAVY puts the folder's compilations in the `heavy_compile`
#     job pool: their translation units instantiate large templates and take gigabytes
#     each, so only as many run at once as the machine's memory holds.
include(GoogleTest)

# About 3.5 GiB per heavy compilation, at least one. TARVEN_HEAVY_JOBS overrides the
# figure when several build trees compile on one machine at once.
cmake_host_system_information(RESULT tarven_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR tarven_heavy_jobs "${tarven_memory_mib} / 3584")
if(tarven_heavy_jobs LESS 1)
  set(tarven_heavy_jobs 1)
endif()
set(TARVEN_HEAVY_JOBS ${tarven_heavy_jobs} CACHE STRING "Heavy compilations run at once")
set(tarven_heavy_jobs ${TARVEN_HEAVY_JOBS})
set_property(GLOBAL APPEND PROPERTY JOB_POOLS heavy_compile=${tarven_heavy_jobs})

function(tarven_library name)
  cmake_parse_arguments(ARG "HEAVY" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name}
      PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
      PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_HEAVY)
      set_property(TARGET ${name} PROPERTY JOB_POOL_COMPILE heavy_compile)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  tarven_tests(${name} DEPS ${ARG_TEST_DEPS})
  if(ARG_HEAVY AND TARGET ${name}_tests)
    set_property(TARGET ${name}_tests PROPERTY JOB_POOL_COMPILE heavy_compile)
  endif()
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
  target_link_libraries(${exe} PRIVATE ${library} tarven-testing ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "TARVEN_TESTDATA=${PROJECT_SOURCE_DIR}/testdata"
    DISCOVERY_TIMEOUT 60)
endfunction()
