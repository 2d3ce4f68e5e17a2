# The engine is copied into the data folder and must start from there: no run path, and no shared
# library but the C library's own.
add_test(NAME engine.binary_is_self_contained
  COMMAND ${CMAKE_COMMAND} -DENGINE=$<TARGET_FILE:tarnwell> -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-engine-binary.cmake)
