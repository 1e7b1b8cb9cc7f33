# One library per subsystem folder, built from the folder's sources, and one
# GoogleTest executable from its tests/ folder: every Wine process start costs
# about a second, so each subsystem's tests share one process.

function(hm_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# hm_subsystem(<name> [DEPENDS <targets>...] [TEST_DEPENDS <targets>...]
#              [TEST_PREPARATION <command>...])
function(hm_subsystem name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;TEST_DEPENDS;TEST_PREPARATION" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
        hm_strict_warnings(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
    endif()

    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
        hm_test_executable(${name}_tests ${test_sources} PREPARATION ${ARG_TEST_PREPARATION})
        target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPENDS})
    endif()
endfunction()

# hm_test_executable(<name> <sources>... [PREPARATION <command>...])
# A GoogleTest executable registered with CTest; it runs under Wine in a
# scratch folder of its own, emptied before each run, so tests that write
# files never meet and no test passes on a file an earlier run left there.
# The preparation, when given, runs in the emptied folder first. CTest runs
# the program through tools/tests/run-test-program.sh, which passes it only
# with GoogleTest's closing line, no failed test, no crash told by Wine and
# exit code 0.
function(hm_test_executable name)
    cmake_parse_arguments(ARG "" "" "PREPARATION" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE gtest gmock gtest_main)
    hm_strict_warnings(${name})
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/testrun/${name})
    add_test(NAME ${name}
             COMMAND bash ${PROJECT_SOURCE_DIR}/tools/tests/run-test-program.sh ${PROJECT_BINARY_DIR}
                     $<TARGET_FILE:${name}> ${ARG_PREPARATION})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()
