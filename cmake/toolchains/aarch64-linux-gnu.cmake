# arm64 (aarch64) Linux through Debian's cross compiler, its programs run under
# qemu-aarch64 (scripts/qemu-arm64), so that test discovery and CTest work as natively.
#
# Libraries come from two places: the Multi-Arch arm64 packages installed beside the amd64
# ones (/usr/lib/aarch64-linux-gnu) and, with -DTARVEN_ARM64_SYSROOT=DIR, the arm64
# packages unpacked into DIR (scripts/cross-arm64 makes build-arm64/sysroot). Headers
# that do not depend on the processor (Eigen, pybind11, nlohmann-json) are the host's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# GCC notes on aarch64 that passing some aggregates (std::pair<float, float>) changed in GCC
# 10.1, for linking with code that older compilers built; everything here is built by one.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# try_compile projects read this file again and need the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVEN_ARM64_SYSROOT)

get_filename_component(tarven_arm64_checkout "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
# The emulator takes the sysroot from the environment, so the tests run by CTest and the
# listings of gtest_discover_tests see the same libraries as the build.
set(CMAKE_CROSSCOMPILING_EMULATOR "${tarven_arm64_checkout}/scripts/qemu-arm64")
if(TARVEN_ARM64_SYSROOT)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env "TARVEN_ARM64_SYSROOT=${TARVEN_ARM64_SYSROOT}" "${tarven_arm64_checkout}/scripts/qemu-arm64")
endif()

set(CMAKE_FIND_ROOT_PATH ${TARVEN_ARM64_SYSROOT} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 packages' files, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
# The build links with LLD (-fuse-ld=lld), which a cross GCC looks for under its own
# prefixed name only: -B names LLVM's folder, where it is plain ld.lld.
find_program(TARVEN_LLD ld.lld REQUIRED)
file(REAL_PATH "${TARVEN_LLD}" tarven_lld)
get_filename_component(tarven_lld_folder "${tarven_lld}" DIRECTORY)
set(tarven_arm64_link_flags "-B${tarven_lld_folder}")

if(TARVEN_ARM64_SYSROOT)
  # Headers with a processor-dependent part (OpenSSL's configuration, Python's pyconfig.h)
  # keep it under the multiarch folder.
  foreach(lang C CXX)
    set(CMAKE_${lang}_STANDARD_INCLUDE_DIRECTORIES
        ${TARVEN_ARM64_SYSROOT}/usr/include/aarch64-linux-gnu ${TARVEN_ARM64_SYSROOT}/usr/include)
  endforeach()
  # Libraries that package files name without a path (assimp's minizip), and the unpacked
  # libraries' own dependencies, resolve at link time from the same folders.
  foreach(folder usr/lib/aarch64-linux-gnu lib/aarch64-linux-gnu)
    string(APPEND tarven_arm64_link_flags
           " -L${TARVEN_ARM64_SYSROOT}/${folder} -Wl,-rpath-link,${TARVEN_ARM64_SYSROOT}/${folder}")
  endforeach()
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TARVEN_ARM64_SYSROOT}")
  set(ENV{PKG_CONFIG_LIBDIR}
      "${TARVEN_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${TARVEN_ARM64_SYSROOT}/usr/share/pkgconfig")
endif()
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${tarven_arm64_link_flags}")
endforeach()
