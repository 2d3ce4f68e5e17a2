# The desktop tests: the built application started as a process on a private desktop (Xvfb and a
# private session bus, through desktop/run-desktop.sh), driven through its tray menu over D-Bus
# and its accessibility tree, with pictures of its window in build/test-output/.
if(TW_APP)
  file(GLOB _desktop_srcs "${CMAKE_CURRENT_SOURCE_DIR}/desktop/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/desktop/*.h")
  add_executable(desktop_tests ${_desktop_srcs})
  set_target_properties(desktop_tests PROPERTIES AUTOMOC ON
    CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_SOURCE_DIR}/desktop/run-desktop.sh;${CMAKE_CURRENT_SOURCE_DIR}/store-dbus/session.conf")
  target_link_libraries(desktop_tests PRIVATE tw_store tw_core tw_testsupport_desktop Qt6::Gui Qt6::DBus GTest::gtest
                        tw_warnings)
  tw_precompile(desktop_tests QT Core GTEST)
  target_compile_definitions(desktop_tests PRIVATE
    TW_APP_BINARY="$<TARGET_FILE:tarnwell-app>"
    TW_ENGINE_BINARY="$<TARGET_FILE:tarnwell>"
    TW_TEST_OUTPUT_DIR="${PROJECT_BINARY_DIR}/test-output"
    TW_ATSPI_HELPER="${CMAKE_CURRENT_SOURCE_DIR}/desktop/atspi.py"
    TW_CPACK="${CMAKE_CPACK_COMMAND}"
    TW_CPACK_CONFIG="${PROJECT_BINARY_DIR}/CPackConfig.cmake"
    TW_PROJECT_VERSION="${PROJECT_VERSION}")
  add_dependencies(desktop_tests tarnwell-app tw_engine_beside_app)
  gtest_discover_tests(desktop_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 240 LABELS desktop)
endif()
