# The engine's hooks inside the real Claude Code and Codex (tests/agents/): the pinned agents are
# installed from the npm registry into the build folder once (the fixture agents.install), then
# every case of e2e.mjs runs as its own test against local fake model services.
option(TW_AGENT_TESTS "Test the hooks inside the real agents (installs them from the npm registry)" ON)
if(NOT TW_AGENT_TESTS)
  return()
endif()

set(_tw_agents_src ${CMAKE_CURRENT_SOURCE_DIR}/agents)
set(_tw_agents_dir ${CMAKE_BINARY_DIR}/agents)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_tw_agents_src}/e2e.mjs)

add_test(NAME agents.install COMMAND bash ${_tw_agents_src}/install.sh ${_tw_agents_dir})
set_tests_properties(agents.install PROPERTIES FIXTURES_SETUP tw_agents TIMEOUT 960 LABELS agents)

find_program(TW_NODE node)
set(_tw_agent_cases "")
if(TW_NODE)
  execute_process(COMMAND ${TW_NODE} ${_tw_agents_src}/e2e.mjs --list
                  OUTPUT_VARIABLE _tw_agent_cases RESULT_VARIABLE _tw_list_status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _tw_list_status EQUAL 0)
    message(FATAL_ERROR "tests/agents/e2e.mjs --list failed (${_tw_list_status})")
  endif()
  string(REPLACE "\n" ";" _tw_agent_cases "${_tw_agent_cases}")
else()
  # agents.install fails with the reason; the cases need node to be listed at all.
  message(WARNING "node not found: the agent end-to-end cases are not registered; run scripts/install-deps.sh")
endif()

foreach(_case IN LISTS _tw_agent_cases)
  add_test(NAME agents.${_case}
           COMMAND ${TW_NODE} ${_tw_agents_src}/e2e.mjs --engine $<TARGET_FILE:tarnwell>
                   --agents ${_tw_agents_dir} --scratch ${CMAKE_BINARY_DIR}/agent-runs ${_case})
  set_tests_properties(agents.${_case} PROPERTIES FIXTURES_REQUIRED tw_agents TIMEOUT 180 PROCESSORS 2
                                                  LABELS agents)
endforeach()
