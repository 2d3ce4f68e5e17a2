# The installed application and its release archive (`make package`):
#
#   Tarnwell/Contents/Info.json          version, release notes and update feed
#   Tarnwell/Contents/bin/tarnwell-app   the application
#   Tarnwell/Contents/bin/tarnwell-updater.so  its updater, loaded only when updating is on
#   Tarnwell/Contents/Helpers/tarnwell   the policy engine
#   Tarnwell/Contents/Resources/         icons, fonts with their licences, art, launcher template
#
# packed by CPack as Tarnwell-<version>-linux-<arch>.tar.gz with the Tarnwell folder at its top.
# The build tree is not an installed application: there the engine sits beside tarnwell-app as
# tarnwell-cli.

set(TW_RELEASE_NOTES_BASE_URL "" CACHE STRING "Address the release notes pages are under (Info.json TWReleaseNotesBaseURL; empty leaves it out)")
set(TW_UPDATE_FEED_URL "" CACHE STRING "https address of the signed update feed (Info.json TWUpdateFeedURL; empty leaves it out)")
set(TW_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 of the release key's 32-byte Ed25519 public key (Info.json TWUpdatePublicKey; empty leaves it out)")

# A JSON string: backslash and quote escaped; control characters have no place in these values.
function(tw_json_string out value)
  if(value MATCHES "[\n\r\t]")
    message(FATAL_ERROR "Info.json values cannot hold control characters: ${value}")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

tw_json_string(_version "${PROJECT_VERSION}")
set(TW_INFO_ENTRIES "  \"CFBundleShortVersionString\": ${_version}")
foreach(_pair IN ITEMS "TWReleaseNotesBaseURL=TW_RELEASE_NOTES_BASE_URL" "TWUpdateFeedURL=TW_UPDATE_FEED_URL"
                       "TWUpdatePublicKey=TW_UPDATE_PUBLIC_KEY")
  string(REPLACE "=" ";" _pair "${_pair}")
  list(GET _pair 0 _key)
  list(GET _pair 1 _variable)
  if(NOT "${${_variable}}" STREQUAL "")
    tw_json_string(_value "${${_variable}}")
    string(APPEND TW_INFO_ENTRIES ",\n  \"${_key}\": ${_value}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/Info.json.in ${PROJECT_BINARY_DIR}/packaging/Info.json @ONLY)

set(_contents Tarnwell/Contents)
install(TARGETS tarnwell-app RUNTIME DESTINATION ${_contents}/bin)
install(TARGETS tarnwell-updater LIBRARY DESTINATION ${_contents}/bin)
install(TARGETS tarnwell RUNTIME DESTINATION ${_contents}/Helpers)
install(FILES ${PROJECT_BINARY_DIR}/packaging/Info.json DESTINATION ${_contents})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tarnwell.desktop.in DESTINATION ${_contents}/Resources)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/ui/resources/icons/ DESTINATION ${_contents}/Resources/icons)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/ui/resources/fonts/ DESTINATION ${_contents}/Resources/fonts)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/ui/resources/art/ DESTINATION ${_contents}/Resources/art)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt DESTINATION Tarnwell)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME Tarnwell)
set(CPACK_PACKAGE_VENDOR Tarnwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Tarnwell-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
