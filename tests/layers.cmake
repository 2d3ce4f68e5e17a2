# The include check: which folder may include which, read from every tracked .cpp and .h file
# (tests/scripts/check-layers.cmake holds the table). Quick, and needs nothing but CMake and git.
add_test(NAME layers
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-layers.cmake)
