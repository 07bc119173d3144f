# The build's one version number (project(VERSION)) in every program: a version resource per
# executable and a header for the programs that print it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/hitmapper_version.h @ONLY)

# hitmapper_version_resource(TARGET "description")
function(hitmapper_version_resource target description)
    set(HITMAPPER_RC_NAME ${target})
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(output_name)
        set(HITMAPPER_RC_NAME ${output_name})
    endif()
    set(HITMAPPER_RC_FILE ${HITMAPPER_RC_NAME}.exe)
    set(HITMAPPER_RC_DESCRIPTION ${description})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
