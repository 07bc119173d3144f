# hitmapper_debug_program(NAME <name> FORM dwarf|pdb|none DIR <folder> SOURCES <files...> [DEPENDS <files...>])
# A test program for the collector, built unoptimised as a test build is, with its debug
# information in one of the two forms the collector reads: dwarf, DWARF 4 inside the image
# (mingw-w64 g++); pdb, a PDB file beside it (clang with lld); or none at all. Makes
# <folder>/<name>.exe; the sources are compiled by their absolute paths, which the line tables keep.
function(hitmapper_debug_program)
    cmake_parse_arguments(ARG "" "NAME;FORM;DIR" "SOURCES;DEPENDS" ${ARGN})
    set(exe ${ARG_DIR}/${ARG_NAME}.exe)
    if(ARG_FORM STREQUAL "dwarf")
        set(command ${CMAKE_CXX_COMPILER} -gdwarf-4 -O0 -static)
    elseif(ARG_FORM STREQUAL "none")
        set(command ${CMAKE_CXX_COMPILER} -g0 -O0 -static)
    elseif(ARG_FORM STREQUAL "pdb")
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
            OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(gcc_folder ${libgcc} DIRECTORY)
        find_program(HITMAPPER_CLANG clang++ REQUIRED)
        # clang aimed at mingw-w64 finds the host's C++ headers unless told where the target's lie.
        set(command ${HITMAPPER_CLANG} --target=x86_64-w64-mingw32 -g -gcodeview -O0 -nostdinc++
            -isystem ${gcc_folder}/include/c++ -isystem ${gcc_folder}/include/c++/x86_64-w64-mingw32
            -isystem ${gcc_folder}/include/c++/backward -L${gcc_folder} -fuse-ld=lld -static
            -Wl,--pdb=${ARG_DIR}/${ARG_NAME}.pdb)
    else()
        message(FATAL_ERROR "hitmapper_debug_program: FORM is dwarf, pdb or none, not ${ARG_FORM}")
    endif()
    add_custom_command(OUTPUT ${exe}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_DIR}
        COMMAND ${command} -o ${exe} ${ARG_SOURCES}
        DEPENDS ${ARG_SOURCES} ${ARG_DEPENDS} VERBATIM)
endfunction()
