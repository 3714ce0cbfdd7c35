# parcelo_ui_module(<target> URI <uri> DEPS <libs...>)
# One UI folder as a static library with its QML module: every .cpp/.h and every .qml
# below the current folder is globbed, so a new screen adds files in its own folder and
# edits no shared list. A .qml file that starts with "pragma Singleton" is registered as
# a singleton. The QML lands under ${QT_QML_OUTPUT_DIRECTORY} and in the resources as
# qrc:/<uri with slashes>/<path below the folder>.
function(parcelo_ui_module target)
  cmake_parse_arguments(ARG "" "URI" "DEPS;QML_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/*.js)
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.png ${CMAKE_CURRENT_SOURCE_DIR}/*.svg)
  foreach(file ${qml_files})
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${file} singleton REGEX "^pragma Singleton")
    if(singleton)
      set_source_files_properties(${file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
  endforeach()

  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    QML_FILES ${qml_files}
    RESOURCES ${assets}
    SOURCES ${sources}
    DEPENDENCIES QtQuick QtQuick.Controls ${ARG_QML_DEPS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # The generated type registration includes each QML type's header by its bare name.
  set(header_dirs)
  foreach(file ${sources})
    if(file MATCHES "\\.h$")
      get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${file} DIRECTORY)
      list(APPEND header_dirs ${dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  target_include_directories(${target} PRIVATE ${header_dirs})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  parcelo_precompile(${target} UI)
  # The QML is compiled to byte code only: the C++ that qmlcachegen can also write for
  # bindings and functions costs more to compile than every other screen source together,
  # and the engine runs the byte code as it is.
  set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  # Each .qml then becomes a C++ file holding one byte array in a namespace of its own;
  # they compile as one file (the screens' own sources stay one file each).
  get_target_property(target_sources ${target} SOURCES)
  list(FILTER target_sources INCLUDE REGEX "/\\.rcc/qmlcache/.+_(qml|js|mjs)\\.cpp$")
  set_source_files_properties(${target_sources} PROPERTIES UNITY_GROUP qmlcache)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
