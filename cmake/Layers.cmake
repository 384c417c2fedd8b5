# The client's layers and what each may include. A target joins a layer with
# expo_layer(<target> <layer> <files...>); building the target first checks every
# quoted include of its files against the layer's rule, so a component that reaches for
# an adapter or a scene header fails to build (tests/layering holds the proof).
#
#   platform    interfaces (src/platform/*.h, engine/, ui/, world3d/) and headless/
#   adapters    every other folder of src/platform/ (curl/, openssl/, beast/, relay/, ...)
#   components  every folder of src/ that is not platform, scenes, runner or main
#   scenes      the scene builders over the components
#   runner      the client host, visitor scripts and the transcript
#   services    the stand-in peers: the platform, never a client component

# opus/ sits in the platform layer: the recorder and speakers encode and decode in it, as
# the media probe reads files with libavformat. av/ holds the video and audio decoders the
# headless players run on (libav's headers stay in its sources).
set(EXPO_PLATFORM_INTERFACE_DIRS engine ui world3d opus av)

# Folder lists, from the tree: a new adapter or component folder needs no edit here.
function(expo_list_subdirs out dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  set(result "")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${dir}/${child})
      list(APPEND result ${child})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

expo_list_subdirs(_platform_dirs ${PROJECT_SOURCE_DIR}/src/platform)
set(EXPO_ADAPTER_DIRS ${_platform_dirs})
list(REMOVE_ITEM EXPO_ADAPTER_DIRS headless ${EXPO_PLATFORM_INTERFACE_DIRS})
expo_list_subdirs(_src_dirs ${PROJECT_SOURCE_DIR}/src)
set(EXPO_COMPONENT_DIRS ${_src_dirs})
list(REMOVE_ITEM EXPO_COMPONENT_DIRS platform scenes runner main)

list(JOIN EXPO_COMPONENT_DIRS "|" _components)
list(JOIN EXPO_PLATFORM_INTERFACE_DIRS "|" _interfaces)
set(_interface_rule "platform/([^/]+|(${_interfaces})/[^/]+)$")
set(EXPO_LAYER_ALLOW_platform "^(${_interface_rule}|platform/headless/)")
set(EXPO_LAYER_ALLOW_adapters "^platform/")
set(EXPO_LAYER_ALLOW_components "^(${_interface_rule}|(${_components})/)")
set(EXPO_LAYER_ALLOW_scenes "^(${_interface_rule}|(${_components}|scenes)/)")
set(EXPO_LAYER_ALLOW_runner "^(platform|${_components}|scenes|runner)/")
set(EXPO_LAYER_ALLOW_services "^(platform/|(chat|common|exhibition|launcher|push)/)")
# Heavy libraries live behind the platform's headers.
set(_heavy "^(boost|curl|openssl|httplib|nlohmann|simdjson|msgpack|sqlite3|png|jpeglib|libav[a-z]*|poppler|CLI)[/.]")
set(EXPO_LAYER_DENY_SYSTEM_components "${_heavy}")
set(EXPO_LAYER_DENY_SYSTEM_scenes "${_heavy}")

function(expo_layer target layer)
  if(NOT DEFINED EXPO_LAYER_ALLOW_${layer})
    message(FATAL_ERROR "expo_layer: unknown layer \"${layer}\"")
  endif()
  set(files ${ARGN})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer_files)
  list(JOIN files "\n" content)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n" @ONLY)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer_checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DFILES=${list_file}
            "-DALLOW=${EXPO_LAYER_ALLOW_${layer}}"
            "-DDENY_SYSTEM=${EXPO_LAYER_DENY_SYSTEM_${layer}}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
    DEPENDS ${files} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
    COMMENT "Checking the includes of ${target} (${layer} layer)"
    VERBATIM)
  add_custom_target(${target}_layer DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer)
endfunction()
