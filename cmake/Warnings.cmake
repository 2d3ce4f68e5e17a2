# One warnings target, linked by every first-party target.
add_library(tw_warnings INTERFACE)
target_compile_options(tw_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wold-style-cast -Wnull-dereference -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
if(TW_WERROR)
  target_compile_options(tw_warnings INTERFACE -Werror)
endif()

# A layer library made of every .cpp in its folder and in the given subfolders, so that new files
# need no edit here; EXCLUDE names files (full paths) that go into a library of their own.
# Usage: tw_layer_library(<target> [FOLDERS <subfolders>...] [EXCLUDE <files>...] [DEPS <libs>...])
function(tw_layer_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;DEPS" ${ARGN})
  file(GLOB _srcs "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(_folder IN LISTS ARG_FOLDERS)
    file(GLOB _folder_srcs "${CMAKE_CURRENT_SOURCE_DIR}/${_folder}/*.cpp")
    list(APPEND _srcs ${_folder_srcs})
  endforeach()
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM _srcs ${ARG_EXCLUDE})
  endif()
  add_library(${name} STATIC ${_srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tw_warnings)
endfunction()
