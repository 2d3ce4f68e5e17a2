# The application on the offscreen platform (their own main): the tray menu's entries, the
# window's menu bar and close rules, and the whole application in a scratch home with the engine
# runs faked. The program sits in a folder of its own with an engine stand-in beside it, where a
# development build looks for the engine.
if(TW_APP)
  file(GLOB _app_test_srcs "${CMAKE_CURRENT_SOURCE_DIR}/app/*.cpp")
  add_executable(app_tests ${_app_test_srcs})
  set_target_properties(app_tests PROPERTIES AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/app")
  target_link_libraries(app_tests PRIVATE tw_app tw_ui tw_testsupport_qt Qt6::Test GTest::gtest tw_warnings)
  tw_precompile(app_tests QT Widgets QTEST GTEST)
  set(_stand_in "${CMAKE_CURRENT_BINARY_DIR}/app/tarnwell-cli")
  add_custom_command(OUTPUT "${_stand_in}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/app"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:tarnwell>" "${_stand_in}"
    DEPENDS tarnwell)
  add_custom_target(tw_app_test_engine DEPENDS "${_stand_in}")
  add_dependencies(app_tests tw_app_test_engine)
  gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS ui
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWELL_REDUCE_MOTION=1")
endif()
