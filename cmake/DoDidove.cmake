# dodidove_library(<folder> DEPENDS <libs...>)
# One library per source folder, named dd_<folder>, made of every .cpp and .h
# directly in that folder (main.cpp excepted). New files are picked up at the
# next configure without editing this list.
#
# The libraries are shared (DODIDOVE_SHARED_LIBS, on by default): the program,
# the tools, about a hundred test programs and the benchmarks all link them, and
# as static archives each of those carried its own copy of every library below
# it, debug information and sanitizer data included (160 MB per test program
# under the sanitizers, 8 GB for the two test builds).  Installed, they go to a
# private folder that the programs find through their run path.
function(dodidove_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  string(REPLACE "/" "_" name "${folder}")
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(target dd_${name})
  if(NOT sources)
    # A folder without code yet still gives a target, so dependants link.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  if(DODIDOVE_SHARED_LIBS)
    add_library(${target} SHARED ${sources})
    # Installed side by side: each finds the ones it needs next to itself.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${DODIDOVE_INSTALL_LIBDIR})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
endfunction()
