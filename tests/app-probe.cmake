# Helper programs that the application tests start as separate processes. app_tests finds them
# beside itself.
if(TW_APP)
  add_executable(single_instance_probe ${CMAKE_CURRENT_SOURCE_DIR}/app-probe/SingleInstanceProbe.cpp)
  target_link_libraries(single_instance_probe PRIVATE tw_app tw_warnings)
  # app_tests is defined after this file is read.
  cmake_language(DEFER CALL add_dependencies app_tests single_instance_probe)
endif()
