# hitmapper_fuzz(NAME <name> SRCS <files...> [DEPS <libraries...>] SEEDS <folder>)
# A libFuzzer target (HITMAPPER_FUZZ, native clang only) and its short run in the test command, as
# breakpoints/ has it. SRCS holds the fuzz function and the code under test, compiled here so that
# all of it is instrumented; DEPS supplies the rest.
function(hitmapper_fuzz)
    cmake_parse_arguments(ARG "" "NAME;SEEDS" "SRCS;DEPS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SRCS})
    target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
    target_compile_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    add_test(NAME ${ARG_NAME}_short
        COMMAND ${ARG_NAME} -max_total_time=20 -timeout=5 -rss_limit_mb=2048
            ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_corpus ${ARG_SEEDS})
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_corpus)
endfunction()
