# The D-Bus adapters' tests, and the window's light and dark following the settings portal, each
# run on its own private session bus: dbus-run-session starts a bus from session.conf (no service
# directories, so nothing installed is activated) and the test registers its own stand-in
# services on it.
if(TW_APP)
  file(GLOB _dbus_srcs "${CMAKE_CURRENT_SOURCE_DIR}/store-dbus/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/store-dbus/*.h")
  add_executable(store_dbus_tests ${_dbus_srcs})
  set_target_properties(store_dbus_tests PROPERTIES AUTOMOC ON
    CROSSCOMPILING_EMULATOR "env;TW_PRIVATE_BUS=1;dbus-run-session;--config-file=${CMAKE_CURRENT_SOURCE_DIR}/store-dbus/session.conf;--")
  target_link_libraries(store_dbus_tests PRIVATE tw_store tw_ui tw_testsupport_qt Qt6::DBus Qt6::Test GTest::gtest
                        tw_warnings)
  tw_precompile(store_dbus_tests QT Core QTEST GTEST)
  gtest_discover_tests(store_dbus_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS dbus)
endif()
