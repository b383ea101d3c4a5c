# Shared compile settings and the helper that turns a source folder into one static library.

set(TAV_WARNINGS -Wall -Wextra)

# Unity builds: each library and program compiles its sources in batches, one translation unit
# per batch, so the headers they share (the engine's, the C++ library's, gtest's) are parsed once
# a batch instead of once a source. Most of the build time went there. -DTAV_UNITY_BUILD=OFF
# compiles every source alone (quicker while editing one file and rebuilding).
option(TAV_UNITY_BUILD "Compile the sources of each target in batches (unity build)" ON)
set(TAV_UNITY_BATCH_SIZE 8 CACHE STRING "How many sources a unity batch holds at most")
if(TAV_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TAV_UNITY_BATCH_SIZE})
endif()

# __FILE__ names a source by its path in the project ("engine/files/ResourceManager.cpp"), so log
# lines and assertion texts read the same on every machine and in every build folder. The compiler
# may see a source by its absolute path or, when ccache's base_dir rewrites it, relative to the
# build folder; both forms are mapped. Debug information keeps the real paths for debuggers.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
file(RELATIVE_PATH _tav_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/+$" "" _tav_source_from_build "${_tav_source_from_build}")
if(_tav_source_from_build AND NOT IS_ABSOLUTE "${_tav_source_from_build}")
  add_compile_options(-fmacro-prefix-map=${_tav_source_from_build}/=)
endif()

if(TAV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizer build's programs link position-dependent. As position-independent executables
  # every pointer in their data (the sanitizers' descriptions of each global among them, about
  # 760,000 in tavtool) was a relocation the loader applied at each start: a third of the time
  # a tavtool run takes, which the tool tests and the end-to-end tests pay hundreds of times.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(TAV_TSAN)
  if(TAV_SANITIZE)
    message(FATAL_ERROR "TAV_TSAN and TAV_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()

# tav_library(NAME [DEPS ...]): one static library from every .cpp/.c in the calling folder and
# its subfolders (a folder shows its concerns as subfolders; it is still one library).
# The repository root is the include root: code includes "engine/core/object/TavObject.h".
function(tav_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${TAV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
endfunction()

# tav_unity_alone(sources...): sources compiled alone in a unity build, because a name of their
# own (in an anonymous namespace or static) is also defined by another source of the same
# target, and the two would meet in one batch. A clash shows as a redefinition error in the
# unity build only; list the file here, or give the helper a name of its own.
function(tav_unity_alone)
  foreach(_src ${ARGN})
    if(NOT IS_ABSOLUTE ${_src})
      set(_src ${CMAKE_CURRENT_SOURCE_DIR}/${_src})
    endif()
    if(NOT EXISTS ${_src})
      message(AUTHOR_WARNING "tav_unity_alone: no source ${_src}")
    endif()
    set_source_files_properties(${_src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
