# One warnings target, linked by every first-party target.
add_library(tw_warnings INTERFACE)
target_compile_options(tw_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wold-style-cast -Wnull-dereference -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
if(TW_WERROR)
  target_compile_options(tw_warnings INTERFACE -Werror)
endif()

# A layer library made of every .cpp in its folder, so that new files need no edit here.
# Usage: tw_layer_library(<target> [DEPS <libs>...])
function(tw_layer_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(${name} STATIC ${_srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tw_warnings)
endfunction()
