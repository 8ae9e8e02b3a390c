# On arm64 Eigen takes its SSE2 path over SIMDe, for x86-64's bits (eigen-sse2/Eigen/Core
# says why and how). That file comes before Eigen's own on every target's include path. Each
# of Eigen's other module headers includes Core from its own folder, which would pass it by:
# every module gets a header here that reads Core first.
get_target_property(tarven_eigen_include Eigen3::Eigen INTERFACE_INCLUDE_DIRECTORIES)
file(GLOB tarven_eigen_modules LIST_DIRECTORIES false RELATIVE ${tarven_eigen_include}/Eigen
     ${tarven_eigen_include}/Eigen/*)
list(REMOVE_ITEM tarven_eigen_modules Core)
set(tarven_eigen_modules_folder ${CMAKE_BINARY_DIR}/eigen-sse2)
foreach(module IN LISTS tarven_eigen_modules)
  file(CONFIGURE OUTPUT ${tarven_eigen_modules_folder}/Eigen/${module}
       CONTENT "#include <Eigen/Core>\n#include_next <Eigen/${module}>\n")
endforeach()
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/eigen-sse2 ${tarven_eigen_modules_folder})
