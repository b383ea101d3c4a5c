# Builds the generated part of the sample data folder with tavtool:
#   source/encrypted/<path>.xml  ->  <path>.exml            (tavtool exml encrypt)
#   source/archive/              ->  default.efs            (tavtool efs pack), where a file
#                                    named <name>.exml.xml is stored encrypted as <name>.exml
# The outputs land in this folder (the game runs on it) and are ignored by git.
# Include this file after the tavtool target exists.
if(NOT TARGET tavtool)
  return()
endif()

set(_data ${CMAKE_CURRENT_LIST_DIR})
set(_outputs)

file(GLOB_RECURSE _encrypted CONFIGURE_DEPENDS RELATIVE ${_data}/source/encrypted ${_data}/source/encrypted/*.xml)
foreach(_rel ${_encrypted})
  string(REGEX REPLACE "\\.xml$" ".exml" _out ${_data}/${_rel})
  get_filename_component(_outdir ${_out} DIRECTORY)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_outdir}
    COMMAND $<TARGET_FILE:tavtool> exml encrypt ${_data}/source/encrypted/${_rel} ${_out}
    DEPENDS tavtool ${_data}/source/encrypted/${_rel}
    COMMENT "Encrypting data/${_rel}")
  list(APPEND _outputs ${_out})
endforeach()

# The archive's tree is staged in the build folder first, with the encrypted files in place.
set(_stage ${CMAKE_BINARY_DIR}/data-archive-stage)
file(GLOB_RECURSE _archived CONFIGURE_DEPENDS RELATIVE ${_data}/source/archive ${_data}/source/archive/*)
set(_staged)
foreach(_rel ${_archived})
  set(_in ${_data}/source/archive/${_rel})
  if(_rel MATCHES "\\.exml\\.xml$")
    string(REGEX REPLACE "\\.exml\\.xml$" ".exml" _out ${_stage}/${_rel})
    set(_cmd $<TARGET_FILE:tavtool> exml encrypt ${_in} ${_out})
    set(_deps tavtool ${_in})
  else()
    set(_out ${_stage}/${_rel})
    set(_cmd ${CMAKE_COMMAND} -E copy ${_in} ${_out})
    set(_deps ${_in})
  endif()
  get_filename_component(_outdir ${_out} DIRECTORY)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_outdir}
    COMMAND ${_cmd}
    DEPENDS ${_deps}
    COMMENT "Staging data/source/archive/${_rel}")
  list(APPEND _staged ${_out})
endforeach()

add_custom_command(OUTPUT ${_data}/default.efs
  COMMAND $<TARGET_FILE:tavtool> efs pack ${_stage} ${_data}/default.efs
  DEPENDS tavtool ${_staged}
  COMMENT "Packing data/default.efs")
list(APPEND _outputs ${_data}/default.efs)

add_custom_target(sample_data ALL DEPENDS ${_outputs})

# The resource tests read the sample data folder: build it before them. The test targets are
# made after this file is read, so the dependency is added once the whole tree is configured.
function(_tav_sample_data_before_tests)
  if(TARGET test_files)
    add_dependencies(test_files sample_data)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _tav_sample_data_before_tests)
