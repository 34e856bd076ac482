# Precompiled headers: JUCE's module headers take about five seconds of every file's compile (most of
# the build, as nearly every file of ours includes them), and GoogleTest's about two in every test file.
# krv_precompile_headers(TARGET HEADER...) parses the headers once for the target and hands the result
# to each of its C++ files that names JUCE or GoogleTest; files that name neither (plain DSP kernels),
# and files that set a JUCE switch before including it, are compiled exactly as written. -DKRV_PRECOMPILED_HEADERS=OFF turns it off.
#
# ccache caches files built this way only with the "pch_defines" and "time_macros" sloppiness; the
# compiler launcher in the top CMakeLists.txt sets it.

option(KRV_PRECOMPILED_HEADERS "Parse JUCE's and GoogleTest's headers once per target" ON)

function(krv_precompile_headers target)
    if(NOT KRV_PRECOMPILED_HEADERS)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        file(STRINGS "${path}" named REGEX "juce|gtest|gmock" LIMIT_COUNT 1)
        # A file that sets one of JUCE's switches before it includes JUCE (for example to see JUCE's
        # X11 declarations) needs the headers parsed its own way.
        file(STRINGS "${path}" switches REGEX "^[ \t]*#[ \t]*define[ \t]+JUCE_" LIMIT_COUNT 1)
        if(NOT named OR switches)
            set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    list(TRANSFORM ARGN PREPEND "<")
    list(TRANSFORM ARGN APPEND ">")
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()
