# The engine is copied into the data folder and must start from there: no run path, and no shared
# library but the C library's own. A sanitizer build links the sanitizer runtimes as shared
# libraries, so it cannot pass this check and does not run it.
if(NOT TW_SANITIZE)
  add_test(NAME engine.binary_is_self_contained
    COMMAND ${CMAKE_COMMAND} -DENGINE=$<TARGET_FILE:tarnwell> -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-engine-binary.cmake)
endif()
