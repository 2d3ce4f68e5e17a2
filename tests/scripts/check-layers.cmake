# The include check (the test "layers"): every quoted #include in the tree's .cpp and .h files must
# point down the layers, never up, and the application never into the engine's side. An include
# is followed as the compiler finds it: the including file's own folder, then tests/support for the
# tests, the gallery and the benchmarks (the test support's include path: "testsupport/..."), then
# the source folder. It must land in the including file's own folder or in a folder its row below
# names. An include that names no file of the tree (moc's generated files) is left alone; a file in
# a folder without a row fails.
#
# Usage: cmake -DROOT=<source folder> -P check-layers.cmake

cmake_minimum_required(VERSION 3.25)

# Folder: the folders its files may include besides their own. The layers first, bottom to top,
# then the folders beside them. Each layer's tests, tests/<layer>, may include what the layer may,
# the layer itself, and the test support: its part on core, and for the tests of the layers on Qt
# (TW_QT_LAYERS) its Qt part. The test support is the one way for a test to reach a helper outside
# its own folder: no test folder includes another. The rows for tests/ below are the test support's
# rooms and the test folders that belong to no single layer.
set(TW_LAYERS
  "core:"
  "engine:              core"
  "integration:         core engine"
  "cli:                 core engine integration"
  "ui-model:            core"
  "store:               core ui-model"
  "ui:                  core ui-model"
  "app:                 core ui-model store ui"
  "tests/support/testsupport:          core"
  "tests/support/testsupport/qt:       core ui-model store ui tests/support/testsupport"
  "tests/support/testsupport/desktop:  core tests/support/testsupport tests/support/testsupport/qt"
  "tests/store-probe:   core ui-model store"
  "tests/store-dbus:    core ui-model store ui tests/support/testsupport tests/support/testsupport/qt"
  "tests/desktop:       core ui-model store tests/support/testsupport tests/support/testsupport/qt
                        tests/support/testsupport/desktop"
  "gallery:             core ui-model store ui app tests/support/testsupport/qt"
  "bench:               core engine ui-model store ui tests/support/testsupport tests/support/testsupport/qt
                        tests/support/testsupport/desktop"
  "fuzz:                core"
  "cmake:")
set(TW_QT_LAYERS store ui app)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P check-layers.cmake")
endif()
cmake_path(SET ROOT NORMALIZE "${ROOT}/")

# The rows: TW_MAY_<folder> lists what <folder> may include; TW_FOLDERS every folder with a row.
set(TW_FOLDERS)
foreach(_row IN LISTS TW_LAYERS)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${_row}")
  set(_folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" _may)
  separate_arguments(_may UNIX_COMMAND "${_may}")
  set(TW_MAY_${_folder} ${_may})
  list(APPEND TW_FOLDERS "${_folder}")
endforeach()
foreach(_folder IN LISTS TW_FOLDERS)
  if(NOT _folder MATCHES "/" AND NOT "tests/${_folder}" IN_LIST TW_FOLDERS)
    set(_may ${TW_MAY_${_folder}} ${_folder} tests/support/testsupport)
    if(_folder IN_LIST TW_QT_LAYERS)
      list(APPEND _may tests/support/testsupport/qt)
    endif()
    set(TW_MAY_tests/${_folder} ${_may})
    list(APPEND TW_FOLDERS "tests/${_folder}")
  endif()
endforeach()

# The folder with a row that holds `path` (relative to ROOT): the longest that is a prefix of it.
function(tw_owner path out)
  set(_best "")
  foreach(_folder IN LISTS TW_FOLDERS)
    string(LENGTH "${_folder}" _length)
    string(LENGTH "${_best}" _best_length)
    if(path MATCHES "^${_folder}/" AND _length GREATER _best_length)
      set(_best "${_folder}")
    endif()
  endforeach()
  set(${out} "${_best}" PARENT_SCOPE)
endfunction()

# The tracked files; outside a git checkout, the files in the folders with a row.
execute_process(COMMAND git ls-files -- "*.cpp" "*.h" WORKING_DIRECTORY "${ROOT}"
                OUTPUT_VARIABLE _files RESULT_VARIABLE _status ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
if(_status EQUAL 0)
  string(REPLACE "\n" ";" _files "${_files}")
else()
  set(_files)
  foreach(_folder IN LISTS TW_FOLDERS)
    file(GLOB_RECURSE _found RELATIVE "${ROOT}" "${ROOT}${_folder}/*.cpp" "${ROOT}${_folder}/*.h")
    list(APPEND _files ${_found})
  endforeach()
  list(REMOVE_DUPLICATES _files)
endif()

set(_problems)
set(_checked 0)
foreach(_file IN LISTS _files)
  tw_owner("${_file}" _from)
  if(_from STREQUAL "")
    list(APPEND _problems "${_file}: its folder has no row in the table of tests/scripts/check-layers.cmake")
    continue()
  endif()
  file(STRINGS "${ROOT}${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  if(NOT _includes)
    continue()
  endif()
  get_filename_component(_here "${_file}" DIRECTORY)
  set(_bases "${_here}")
  if(_file MATCHES "^(tests|gallery|bench)/")
    list(APPEND _bases tests/support)
  endif()
  list(APPEND _bases ".")
  foreach(_line IN LISTS _includes)
    string(REGEX MATCH "\"([^\"]+)\"" _ "${_line}")
    set(_name "${CMAKE_MATCH_1}")
    set(_target "")
    foreach(_base IN LISTS _bases)
      cmake_path(SET _candidate NORMALIZE "${_base}/${_name}")
      if(NOT IS_DIRECTORY "${ROOT}${_candidate}" AND EXISTS "${ROOT}${_candidate}")
        set(_target "${_candidate}")
        break()
      endif()
    endforeach()
    if(_target STREQUAL "")
      continue()
    endif()
    math(EXPR _checked "${_checked} + 1")
    tw_owner("${_target}" _to)
    if(_to STREQUAL _from OR _to IN_LIST TW_MAY_${_from})
      continue()
    endif()
    # The line number, read again only for a finding.
    file(STRINGS "${ROOT}${_file}" _all)
    set(_number 0)
    foreach(_text IN LISTS _all)
      math(EXPR _number "${_number} + 1")
      if(_text STREQUAL _line)
        break()
      endif()
    endforeach()
    if(_to STREQUAL "")
      set(_to "a folder without a row")
    endif()
    string(REPLACE ";" ", " _may "${TW_MAY_${_from}}")
    if(_may STREQUAL "")
      set(_may "nothing else")
    endif()
    list(APPEND _problems
         "${_file}:${_number}: #include \"${_name}\" reaches ${_target} (${_to}), which ${_from} may not include (besides itself it may include: ${_may})")
  endforeach()
endforeach()

list(LENGTH _files _count)
if(_problems)
  list(LENGTH _problems _found)
  foreach(_problem IN LISTS _problems)
    message(NOTICE "${_problem}")
  endforeach()
  message(FATAL_ERROR "${_found} include(s) against the layers in ${_count} files")
endif()
message(STATUS "layers: ${_checked} includes in ${_count} files point down the layers")
