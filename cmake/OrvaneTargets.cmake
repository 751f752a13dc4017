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

# orvane_add_library(<name> SOURCES ... [DEPS ...])
# A static library of one kit area, with the kit folder as its include root.
function(orvane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/kit ${PROJECT_BINARY_DIR}/kit)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE orvane_warnings)
endfunction()

# orvane_add_test(<name> SOURCES ... [DEPS ...] [PROPERTIES ...])
# One GoogleTest executable per area; every test case becomes a ctest test, with PROPERTIES
# (e.g. RESOURCE_LOCK for tests sharing a service) set on each.
function(orvane_add_test name)
    if(NOT BUILD_TESTING)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                                          orvane_warnings)
    include(GoogleTest)
    if(ARG_PROPERTIES)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
