# ccache in front of the C and C++ compilers when it is installed, decided once per build folder.
# The decision is kept in the folder's cache (TAV_COMPILER_CACHE: ccache's path, or empty for
# none): a launcher that changes changes every compile command, and the next build then compiles
# everything again. So ccache installed later (scripts/test installs it) leaves a folder built
# without it as it is; a new folder, or -DTAV_COMPILER_CACHE=..., takes it. A kept ccache that has
# since been removed is dropped, with a line saying so.
# ccache takes paths relative to the source root and leaves the working folder out of the hash,
# so a second clone of the same commit (CI's fresh checkout) hits the cache. The test programs'
# precompiled headers are cached only with the sloppiness ccache asks for them.
if(NOT DEFINED CACHE{TAV_COMPILER_CACHE})
  if(DEFINED CACHE{CCACHE_PROGRAM})
    # A folder configured before the decision was kept under this name: its search's result.
    set(_tav_ccache "${CCACHE_PROGRAM}")
  else()
    # On PATH only (not CMake's own list of system folders), as a shell finds it.
    find_program(_tav_ccache ccache NO_CACHE NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH
                 NO_CMAKE_INSTALL_PREFIX)
  endif()
  if(NOT _tav_ccache)
    set(_tav_ccache "")
  endif()
  set(TAV_COMPILER_CACHE "${_tav_ccache}" CACHE FILEPATH
      "ccache in front of the compilers (empty: none); decided at this folder's first configure")
endif()
if(TAV_COMPILER_CACHE AND NOT EXISTS "${TAV_COMPILER_CACHE}")
  message(STATUS "${TAV_COMPILER_CACHE} is gone: this folder now compiles without ccache")
  set_property(CACHE TAV_COMPILER_CACHE PROPERTY VALUE "")
endif()
if(TAV_COMPILER_CACHE)
  set(_tav_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros ${TAV_COMPILER_CACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_tav_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_tav_launcher})
endif()
