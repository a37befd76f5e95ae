# The runtime's layers and what each may include, lowest first:
#   host      the platform layer and the hosts of the managed side;
#   marshal   conversions, object marshalling and callbacks, over host;
#   startup   the module start-up and the error bridge, over marshal;
#   protocol  the protocol hosts and the _interop types, over marshal.
# A layer is its folder with its rooms (its sub-folders), read as one.
# A quoted include is matched by its file name against the headers (.h, .def) of every layer, so
# the rule holds however the include is spelled. A quoted include that no layer holds is refused
# too: a file generated into the build tree, or one of a module, is not the runtime's to read. A
# file generated for a layer itself is named in VELMOR_LAYER_GENERATED as <layer>/<file name>
# and is then held by that layer like its headers.
#
# include() it and call velmor_check_layers(<root> <out>), or run it as a script:
#   cmake -DVELMOR_LAYER_ROOT=<root> [-DVELMOR_LAYER_GENERATED=<layer>/<name>;...] -P VelmorLayers.cmake
# which fails with the refusals as its message.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.18)
endif()

set(VELMOR_LAYERS host marshal startup protocol)
set(VELMOR_LAYER_SEES_host host)
set(VELMOR_LAYER_SEES_marshal host marshal)
set(VELMOR_LAYER_SEES_startup host marshal startup)
set(VELMOR_LAYER_SEES_protocol host marshal protocol)

# Sets <out> to the list of refusals (empty when every include keeps to its layer).
function(velmor_check_layers root out)
  get_filename_component(root "${root}" ABSOLUTE)
  set(refusals "")
  foreach(layer IN LISTS VELMOR_LAYERS)
    file(GLOB_RECURSE headers RELATIVE "${root}/${layer}" "${root}/${layer}/*.h" "${root}/${layer}/*.def")
    foreach(header IN LISTS headers)
      get_filename_component(header "${header}" NAME)
      set(_owner_${header} ${layer})
    endforeach()
  endforeach()
  foreach(generated IN LISTS VELMOR_LAYER_GENERATED)
    get_filename_component(layer "${generated}" DIRECTORY)
    get_filename_component(name "${generated}" NAME)
    set(_owner_${name} ${layer})
  endforeach()
  foreach(layer IN LISTS VELMOR_LAYERS)
    file(GLOB_RECURSE sources "${root}/${layer}/*.h" "${root}/${layer}/*.cpp")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
        get_filename_component(name "${included}" NAME)
        set(owner "${_owner_${name}}")
        file(RELATIVE_PATH shown "${root}" "${source}")
        if(NOT owner)
          list(APPEND refusals
               "${shown} includes \"${included}\", which no runtime layer holds (a generated or a module's file)")
        elseif(NOT owner IN_LIST VELMOR_LAYER_SEES_${layer})
          string(REPLACE ";" ", " allowed "${VELMOR_LAYER_SEES_${layer}}")
          list(APPEND refusals
               "${shown} includes \"${included}\" of the ${owner} layer (${layer} may include only ${allowed})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${refusals}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT VELMOR_LAYER_ROOT)
    message(FATAL_ERROR "VELMOR_LAYER_ROOT is not set")
  endif()
  velmor_check_layers("${VELMOR_LAYER_ROOT}" refusals)
  if(refusals)
    string(REPLACE ";" "\n  " shown "${refusals}")
    message(FATAL_ERROR "Runtime layers broken:\n  ${shown}")
  endif()
  message(STATUS "Runtime layers kept")
endif()
