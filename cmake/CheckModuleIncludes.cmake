# Fails when a file of the shared library (modules/) includes anything of this tree outside modules/:
# the shared library stands below the instrument and must build without it. JUCE and system headers
# are fine. A quoted include is looked up beside the including file, then in modules/; an include that
# resolves to a file of the tree outside modules/ (or climbs out with "..") is reported.
#
#   cmake -DKRV_ROOT=/path/to/tree -P cmake/CheckModuleIncludes.cmake

if(NOT KRV_ROOT)
    message(FATAL_ERROR "usage: cmake -DKRV_ROOT=<source tree> -P CheckModuleIncludes.cmake")
endif()

get_filename_component(root "${KRV_ROOT}" ABSOLUTE)
set(modules "${root}/modules")

file(GLOB_RECURSE files LIST_DIRECTORIES FALSE
    "${modules}/*.h" "${modules}/*.hpp" "${modules}/*.c" "${modules}/*.cpp" "${modules}/*.inl" "${modules}/*.mm")

# True when path lies inside modules/.
function(inside_modules path out)
    file(RELATIVE_PATH rel "${modules}" "${path}")
    if(rel MATCHES "^\\.\\./" OR rel STREQUAL "..")
        set(${out} FALSE PARENT_SCOPE)
    else()
        set(${out} TRUE PARENT_SCOPE)
    endif()
endfunction()

set(offences "")
set(checked 0)
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    get_filename_component(dir "${file}" DIRECTORY)
    file(RELATIVE_PATH shown "${root}" "${file}")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\1;\\2" parts "${line}")
        list(GET parts 0 delimiter)
        list(GET parts 1 header)
        set(closing ">")
        if(delimiter STREQUAL "\"")
            set(closing "\"")
        endif()
        math(EXPR checked "${checked} + 1")

        set(candidates "")
        if(delimiter STREQUAL "\"")
            list(APPEND candidates "${dir}/${header}")
        endif()
        list(APPEND candidates "${modules}/${header}" "${root}/${header}")

        foreach(candidate IN LISTS candidates)
            get_filename_component(candidate "${candidate}" ABSOLUTE)
            if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
                inside_modules("${candidate}" ok)
                if(NOT ok)
                    file(RELATIVE_PATH target "${root}" "${candidate}")
                    string(APPEND offences "  ${shown}: #include ${delimiter}${header}${closing} is ${target}\n")
                endif()
                break()
            endif()
        endforeach()
    endforeach()
endforeach()

if(offences)
    message(FATAL_ERROR "The shared library (modules/) includes files from outside it:\n${offences}")
endif()
list(LENGTH files count)
message(STATUS "modules/: ${count} files, ${checked} includes, none outside modules/")
