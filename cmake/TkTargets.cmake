# Helpers for the project's libraries, executables and test suites.
include(GoogleTest)

# The warnings every target of the project compiles with, tests and tools included.
set(TK_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# tk_library(NAME SOURCES ... [DEPS ...]): a static library of this folder.
function(tk_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} tk_juce)
    target_compile_options(${name} PRIVATE ${TK_WARNINGS})
    if(TK_FUZZ)
        # Coverage feedback for the fuzz targets; only they link the fuzzer's main.
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# tk_test_suite(NAME SOURCES ... [DEPS ...] [GUI]): a GoogleTest executable registered with CTest.
# GUI suites create the JUCE GUI environment; each of their test processes runs under an X server
# of its own (tests/support/private-display). SERIAL suites are long view suites that drive the
# whole program; they run one at a time (beside the other tests), so that load cannot starve them.
# ALONE suites drive the display's real pointer, whose timing the machine's load upsets; they run
# with no other test beside them.
function(tk_test_suite name)
    cmake_parse_arguments(ARG "GUI;SERIAL;ALONE" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${name} PRIVATE ${TK_WARNINGS})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} tk_testsupport_gui GTest::gtest)
        set_target_properties(${name} PROPERTIES
            CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tests/support/private-display")
    else()
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} tk_testsupport GTest::gtest)
    endif()
    set(lock "")
    if(ARG_SERIAL)
        set(lock RESOURCE_LOCK program-views)
    endif()
    if(ARG_ALONE)
        list(APPEND lock RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "TK_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}" ${lock})
endfunction()

# tk_glob_library(NAME [DEPS ...]): a static library of every .cpp under this folder (several
# people add files here at once, so the list is taken from the tree).
function(tk_glob_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS} tk_juce)
        return()
    endif()
    tk_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
endfunction()

# tk_glob_test_suite(NAME [DEPS ...] [GUI]): a test suite of every *Test.cpp under this folder.
function(tk_glob_test_suite name)
    cmake_parse_arguments(ARG "GUI" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
    if(NOT sources)
        return()
    endif()
    if(ARG_GUI)
        tk_test_suite(${name} SOURCES ${sources} DEPS ${ARG_DEPS} GUI)
    else()
        tk_test_suite(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
    endif()
endfunction()

# tk_fuzz_target(NAME SOURCES ... [DEPS ...] [SECONDS n] [CORPUS dir]): a libFuzzer target, built only
# with TK_FUZZ (clang), registered as a bounded CTest run. It starts from the committed seeds in the
# CORPUS folder (read only) and keeps what it finds in a corpus of its own in the build folder.
function(tk_fuzz_target name)
    cmake_parse_arguments(ARG "" "SECONDS;CORPUS" "SOURCES;DEPS" ${ARGN})
    if(NOT TK_FUZZ)
        return()
    endif()
    if(NOT ARG_SECONDS)
        set(ARG_SECONDS 60)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${name} PRIVATE ${TK_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} tk_juce)
    set(corpora "")
    if(ARG_CORPUS)
        set(found "${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus")
        file(MAKE_DIRECTORY "${found}")
        set(corpora "${found}" "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS}")
    endif()
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=4096
        -timeout=20 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpora})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
