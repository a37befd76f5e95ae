# Finds the CPython interpreters the modules are built for.
#
# The primary interpreter is Debian's python3 (VELMOR_PRIMARY_PYTHON). Every other
# CPython 3.6-3.13 found on PATH or under ~/.pyenv gets its own build as long as its
# extension suffix differs from one already taken; interpreters without headers are
# reported and skipped.
#
# Results: VELMOR_PY_TAGS (primary first), VELMOR_PRIMARY_TAG and, for each tag T,
# VELMOR_PY_${T}_EXE, _VERSION, _INCLUDE, _INCLUDE_KIND (SYSTEM, or empty for a debug
# interpreter) and _SUFFIX.

set(VELMOR_PRIMARY_PYTHON "/usr/bin/python3" CACHE FILEPATH "Primary Python interpreter")
set(VELMOR_EXTRA_PYTHONS "auto" CACHE STRING
    "Other interpreters to build for: 'auto' (search), 'none', or a ;-list of executables")

set(_velmor_probe [=[
import sys, sysconfig, os
inc = sysconfig.get_paths()["include"]
suffix = sysconfig.get_config_var("EXT_SUFFIX") or ""
print("%d.%d;%s;%s;%d;%d" % (sys.version_info[0], sys.version_info[1], inc, suffix,
      os.path.exists(os.path.join(inc, "Python.h")), bool(sysconfig.get_config_var("Py_DEBUG"))))
]=])

set(VELMOR_PY_TAGS "")
set(_velmor_suffixes "")
set(_velmor_report "")

function(_velmor_consider exe required)
  execute_process(COMMAND "${exe}" -c "${_velmor_probe}"
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    if(required)
      message(FATAL_ERROR "Primary interpreter ${exe} does not run")
    endif()
    list(APPEND _velmor_report "skip ${exe}: does not run")
    set(_velmor_report "${_velmor_report}" PARENT_SCOPE)
    return()
  endif()
  list(GET out 0 version)
  list(GET out 1 include)
  list(GET out 2 suffix)
  list(GET out 3 has_headers)
  list(GET out 4 debug)
  string(REPLACE "." "" tag "py${version}")
  if(version VERSION_LESS 3.6 OR version VERSION_GREATER 3.13)
    list(APPEND _velmor_report "skip ${exe}: Python ${version} is outside 3.6-3.13")
  elseif(NOT has_headers)
    if(required)
      message(FATAL_ERROR "Primary interpreter ${exe} has no headers (install python3-dev)")
    endif()
    list(APPEND _velmor_report "skip ${exe}: no Python.h under ${include}")
  elseif(suffix IN_LIST _velmor_suffixes)
    list(APPEND _velmor_report "same ABI as an earlier build: ${exe} (Python ${version})")
  else()
    list(APPEND _velmor_suffixes "${suffix}")
    list(APPEND VELMOR_PY_TAGS ${tag})
    set(VELMOR_PY_${tag}_EXE "${exe}" PARENT_SCOPE)
    set(VELMOR_PY_${tag}_VERSION "${version}" PARENT_SCOPE)
    set(VELMOR_PY_${tag}_INCLUDE "${include}" PARENT_SCOPE)
    set(VELMOR_PY_${tag}_SUFFIX "${suffix}" PARENT_SCOPE)
    # A debug interpreter's headers are links into the release headers' folder: as system
    # headers the compiler would follow the links to the release configuration.
    if(debug)
      set(VELMOR_PY_${tag}_INCLUDE_KIND "" PARENT_SCOPE)
    else()
      set(VELMOR_PY_${tag}_INCLUDE_KIND SYSTEM PARENT_SCOPE)
    endif()
    list(APPEND _velmor_report "build ${tag}: ${exe} (Python ${version})")
  endif()
  set(VELMOR_PY_TAGS "${VELMOR_PY_TAGS}" PARENT_SCOPE)
  set(_velmor_suffixes "${_velmor_suffixes}" PARENT_SCOPE)
  set(_velmor_report "${_velmor_report}" PARENT_SCOPE)
endfunction()

_velmor_consider("${VELMOR_PRIMARY_PYTHON}" TRUE)
list(GET VELMOR_PY_TAGS 0 VELMOR_PRIMARY_TAG)

if(VELMOR_EXTRA_PYTHONS STREQUAL "auto")
  set(_velmor_candidates "")
  foreach(minor RANGE 6 13)
    find_program(_velmor_found_3${minor} NAMES python3.${minor} NO_CACHE
                 PATHS /usr/bin /usr/local/bin NO_DEFAULT_PATH)
    if(_velmor_found_3${minor})
      list(APPEND _velmor_candidates "${_velmor_found_3${minor}}")
    endif()
  endforeach()
  file(GLOB _velmor_pyenv "$ENV{HOME}/.pyenv/versions/3.*/bin/python3")
  list(SORT _velmor_pyenv COMPARE NATURAL)
  list(APPEND _velmor_candidates ${_velmor_pyenv})
elseif(VELMOR_EXTRA_PYTHONS STREQUAL "none")
  set(_velmor_candidates "")
else()
  set(_velmor_candidates ${VELMOR_EXTRA_PYTHONS})
endif()

foreach(exe IN LISTS _velmor_candidates)
  get_filename_component(real "${exe}" REALPATH)
  get_filename_component(primary_real "${VELMOR_PRIMARY_PYTHON}" REALPATH)
  if(NOT real STREQUAL primary_real)
    _velmor_consider("${exe}" FALSE)
  endif()
endforeach()

foreach(line IN LISTS _velmor_report)
  message(STATUS "Python: ${line}")
endforeach()

# The manifest tells the test runner which interpreter goes with which build.
set(_velmor_manifest "")
foreach(tag IN LISTS VELMOR_PY_TAGS)
  string(APPEND _velmor_manifest "${tag}\t${VELMOR_PY_${tag}_VERSION}\t${VELMOR_PY_${tag}_EXE}\n")
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/interpreters.txt" "${_velmor_manifest}")
