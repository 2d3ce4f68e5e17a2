# Helper programs that the store's tests start as separate processes. store_tests finds them
# beside itself.
if(TW_APP)
  add_executable(single_instance_probe ${CMAKE_CURRENT_SOURCE_DIR}/store-probe/SingleInstanceProbe.cpp)
  target_link_libraries(single_instance_probe PRIVATE tw_store tw_warnings)
  # store_tests is defined after this file is read.
  cmake_language(DEFER CALL add_dependencies store_tests single_instance_probe)
endif()
