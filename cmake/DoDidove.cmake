# dodidove_library(<folder> DEPENDS <libs...>)
# One static library per source folder, named dd_<folder>, made of every .cpp
# and .h directly in that folder (main.cpp excepted). New files are picked up
# at the next configure without editing this list.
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
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
endfunction()
