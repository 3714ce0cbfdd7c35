# parcelo_layer(<target> DEPS <libs...>)
# Builds every .cpp under the current folder into one static library. Sources are
# globbed so that adding a class needs no edit of a shared list.
function(parcelo_layer target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/fuzz/")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  parcelo_precompile(${target} ENGINE)
endfunction()
