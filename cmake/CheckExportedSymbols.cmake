# Fails unless the defined dynamic symbols of a shared library are exactly the ones named: a plug-in
# binary exports its format's entry points and nothing else.
#
#   cmake -DNM=/usr/bin/nm -DBINARY=/path/to/lib.so -DEXPECTED=first,second -P cmake/CheckExportedSymbols.cmake

if(NOT NM OR NOT BINARY OR NOT EXPECTED)
    message(FATAL_ERROR "usage: cmake -DNM=<nm> -DBINARY=<shared library> -DEXPECTED=<symbol,...> -P CheckExportedSymbols.cmake")
endif()
if(NOT EXISTS "${BINARY}")
    message(FATAL_ERROR "${BINARY} does not exist")
endif()

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${BINARY}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${BINARY}: ${errors}")
endif()

# POSIX format: one "name type value [size]" line per symbol.
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ")
        list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES exported)
list(SORT exported)

string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)

set(extra ${exported})
list(REMOVE_ITEM extra ${expected})
set(missing ${expected})
if(exported)
    list(REMOVE_ITEM missing ${exported})
endif()

list(LENGTH exported count)
if(extra OR missing)
    list(JOIN extra "\n  " extraText)
    list(JOIN missing "\n  " missingText)
    message(FATAL_ERROR "${BINARY}: ${count} defined dynamic symbols\n"
                        "exported beyond the entry points:\n  ${extraText}\n"
                        "entry points missing:\n  ${missingText}")
endif()
message(STATUS "${BINARY}: exports exactly ${exported}")
