# Project-wide compile settings and the helpers that declare kit areas and their tests.

add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    $<$<BOOL:${ORVANE_WERROR}>:-Werror>
    # GCC 12 reports impossible overlaps inside std::string concatenation at -O3 (its bug
    # 105329); the warning says nothing about our code.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

if(ORVANE_SANITIZE)
    list(JOIN ORVANE_SANITIZE "," _orvane_sanitizers)
    add_compile_options(-fsanitize=${_orvane_sanitizers} -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${_orvane_sanitizers})
endif()
if(ORVANE_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# orvane_export_folder(<target>)
# Makes the headers of the current folder, and only those, includable as "<folder>/Header.h" by
# <target> and everything that links it. The include root is a directory of the build tree that
# holds a single link, named after the folder, to the folder itself: a library that does not link
# <target> (directly or through its dependencies) finds no such path, so an include against the
# direction of the dependencies fails to compile instead of passing silently.
function(orvane_export_folder target)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# orvane_add_library(<name> SOURCES ... [DEPS ...])
# A static library of one kit area. It exports its own folder's headers (orvane_export_folder)
# and, through DEPS, those of the libraries it builds on.
function(orvane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    orvane_export_folder(${name})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE orvane_warnings)
endfunction()

# What a Qt Quick Test run prints when nothing failed and something was skipped: set as the
# SKIP_REGULAR_EXPRESSION of each QML test file, so ctest reports such a file as skipped rather
# than passed. A run with a failure never matches, and stays a failure.
set(ORVANE_QUICK_TEST_SKIPPED "Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped")

# The tests that scripts/test also runs under AddressSanitizer and UndefinedBehaviorSanitizer (the
# `asan` preset): the kit's GoogleTest executables, the file store's, and the fuzz corpus replays.
# Their ctest tests carry the label `sanitized`; building orvane_sanitized_tests builds just them.
if(BUILD_TESTING)
    add_custom_target(orvane_sanitized_tests)
endif()

# Whether tests declared in the current folder belong to the sanitized set above.
function(orvane_sanitized_folder out)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder MATCHES "^(kit|platform/store)/")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# orvane_add_test(<name> SOURCES ... [DEPS ...] [QT_APPLICATION core|gui|display]
#                 [PROPERTIES ...])
# One GoogleTest executable per area, with the test-support main making the Qt application
# QT_APPLICATION names (platform/testsupport/TestApplication.h; none without it); every test case
# becomes a ctest test, with PROPERTIES (e.g. RESOURCE_LOCK for tests sharing a service) set on
# each.
function(orvane_add_test name)
    if(NOT BUILD_TESTING)
        return()
    endif()
    cmake_parse_arguments(ARG "" "QT_APPLICATION" "SOURCES;DEPS;PROPERTIES" ${ARGN})
    if(NOT ARG_QT_APPLICATION)
        set(ARG_QT_APPLICATION none)
    endif()
    orvane_sanitized_folder(sanitized)
    if(sanitized)
        add_dependencies(orvane_sanitized_tests ${name})
        list(APPEND ARG_PROPERTIES LABELS sanitized)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} orvane_test_main_${ARG_QT_APPLICATION}
                                          GTest::gtest GTest::gmock orvane_warnings)
    include(GoogleTest)
    if(ARG_PROPERTIES)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
