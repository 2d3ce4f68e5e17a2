# The application's scene on the offscreen platform (their own main): the tray menu's entries, the
# window's menu bar and close rules, and the whole application in a scratch home with the engine
# runs faked. The program sits in a folder of its own with an engine stand-in beside it, where a
# development build looks for the engine.
if(TW_APP)
  file(GLOB _scene_test_srcs "${CMAKE_CURRENT_SOURCE_DIR}/scene/*.cpp")
  add_executable(scene_tests ${_scene_test_srcs})
  set_target_properties(scene_tests PROPERTIES AUTOMOC ON
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/scene")
  target_link_libraries(scene_tests PRIVATE tw_scene tw_ui Qt6::Test GTest::gtest tw_warnings)
  target_include_directories(scene_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  tw_precompile(scene_tests QT Widgets QTEST GTEST)
  set(_stand_in "${CMAKE_CURRENT_BINARY_DIR}/scene/tarnwell-cli")
  add_custom_command(OUTPUT "${_stand_in}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/scene"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:tarnwell>" "${_stand_in}"
    DEPENDS tarnwell)
  add_custom_target(tw_scene_test_engine DEPENDS "${_stand_in}")
  add_dependencies(scene_tests tw_scene_test_engine)
  gtest_discover_tests(scene_tests DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS ui
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWELL_REDUCE_MOTION=1")
endif()
