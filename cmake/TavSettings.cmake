# Shared compile settings and the helper that turns a source folder into one static library.

set(TAV_WARNINGS -Wall -Wextra)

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
