# hitmapper_test(NAME <name> SRCS <files...> DEPS <libraries...>)
# One test program per subsystem, registered as a single ctest entry. In the Windows build
# ctest runs it under Wine through the cross-compiling emulator.
function(hitmapper_test)
    cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SRCS})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest_main)
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${ARG_NAME} PRIVATE HITMAPPER_TEST_DATA="${PROJECT_SOURCE_DIR}/testing/data/")
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME} --gtest_brief=1)
endfunction()
