# velmor_add_extension(<target> MODULE <name> OUTPUT_DIR <dir>
#                      SOURCES <src...> [LINK <libs...>] [INCLUDE_DIRS <dirs...>]
#                      [DEFINITIONS <defs...>] [WITH_RUNTIME] [PRIMARY_ONLY])
#
# Builds the CPython extension module <name> once per interpreter of VELMOR_PY_TAGS
# (only for the primary one with PRIMARY_ONLY, unless VELMOR_TEST_MODULES_EVERYWHERE is on).
# Each build is the target <target>_<tag>,
# links velmor_runtime_<tag> with WITH_RUNTIME (or the whole 3D runtime instead, with
# LINK velmor_runtime3d), and is written to <dir>/<name><EXT_SUFFIX>,
# so one folder holds the builds of every interpreter side by side. Modules are linked
# with -Bsymbolic so two modules' identically named symbols never bind to each other,
# and never against libpython: the interpreter provides the C API.
#
# What a module exports: every named function and datum (the plain-named ones with their fixed
# prefixes, the host classes' members, PyInit_), and no instantiation of our templates or inline
# helpers, which each module keeps to itself. The headers hold that rule, not the generated code:
# a header puts its templates, inline functions and inline variables between
# VELMOR_INTERNAL_BEGIN and VELMOR_INTERNAL_END (runtime/host/module_internal.h), a member
# template of an exported class carries VELMOR_INTERNAL, and everything instantiated from them
# is internal with them. tests/test_module_exports.py checks both sides.
# The statics of the inline functions that stay exported (the hosts' singletons) are plain weak
# symbols rather than process-wide unique ones, so -Bsymbolic binds them inside the module like
# every other symbol: no two modules share a host, and loading a module looks none of them up.
set(VELMOR_MODULE_COMPILE_OPTIONS -fno-gnu-unique)

function(velmor_add_extension target)
  cmake_parse_arguments(ARG "WITH_RUNTIME;PRIMARY_ONLY" "MODULE;OUTPUT_DIR" "SOURCES;LINK;INCLUDE_DIRS;DEFINITIONS"
                        ${ARGN})
  if(ARG_PRIMARY_ONLY AND NOT VELMOR_TEST_MODULES_EVERYWHERE)
    set(tags ${VELMOR_PRIMARY_TAG})
  else()
    set(tags ${VELMOR_PY_TAGS})
  endif()
  foreach(tag IN LISTS tags)
    set(t ${target}_${tag})
    add_library(${t} MODULE ${ARG_SOURCES})
    set_target_properties(${t} PROPERTIES
      PREFIX ""
      OUTPUT_NAME "${ARG_MODULE}"
      SUFFIX "${VELMOR_PY_${tag}_SUFFIX}"
      LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}")
    target_include_directories(${t} ${VELMOR_PY_${tag}_INCLUDE_KIND} PRIVATE "${VELMOR_PY_${tag}_INCLUDE}")
    target_include_directories(${t} PRIVATE ${ARG_INCLUDE_DIRS})
    target_compile_definitions(${t} PRIVATE ${ARG_DEFINITIONS})
    target_compile_options(${t} PRIVATE ${VELMOR_MODULE_COMPILE_OPTIONS})
    target_link_options(${t} PRIVATE -Wl,-Bsymbolic)
    # The 3D library holds the whole runtime; a module links one runtime archive only.
    if(ARG_WITH_RUNTIME AND NOT "velmor_runtime3d" IN_LIST ARG_LINK)
      target_link_libraries(${t} PRIVATE velmor_runtime_${tag})
    endif()
    foreach(lib IN LISTS ARG_LINK)
      if(TARGET ${lib}_${tag})
        target_link_libraries(${t} PRIVATE ${lib}_${tag})
      else()
        target_link_libraries(${t} PRIVATE ${lib})
      endif()
    endforeach()
  endforeach()
endfunction()
