# Every source of the instrument's own code (everything but the AAX library, tests, benchmarks and tools).
# New files are picked up at the next build without editing any list.
file(GLOB_RECURSE KRV_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/modules/*.cpp
    ${CMAKE_SOURCE_DIR}/synth/*.cpp
    ${CMAKE_SOURCE_DIR}/legacy/*.cpp
    ${CMAKE_SOURCE_DIR}/gui/*.cpp)
file(GLOB KRV_TOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*.cpp)
list(APPEND KRV_SOURCES ${KRV_TOP_SOURCES})

set(KRV_INCLUDE_DIRS
    ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/modules)
