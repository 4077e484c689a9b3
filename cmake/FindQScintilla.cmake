# FindQScintilla: the Qt 6 build of QScintilla, which ships no CMake package.
# Looks for Qsci/qsciscintilla.h beside Qt's own headers and for the library
# qscintilla2_qt6, and defines the imported target QScintilla::QScintilla.
get_target_property(_qsci_qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
set(_qsci_hints)
foreach(dir IN LISTS _qsci_qt_includes)
  get_filename_component(parent ${dir} DIRECTORY)
  list(APPEND _qsci_hints ${dir} ${parent})
endforeach()
find_path(QScintilla_INCLUDE_DIR Qsci/qsciscintilla.h
  HINTS ${_qsci_hints}
  PATH_SUFFIXES qt6 ${CMAKE_LIBRARY_ARCHITECTURE}/qt6)
find_library(QScintilla_LIBRARY NAMES qscintilla2_qt6)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla
  REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR
  REASON_FAILURE_MESSAGE "install the Debian package libqscintilla2-qt6-dev (see scripts/setup.sh)")

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
  add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
  set_target_properties(QScintilla::QScintilla PROPERTIES
    IMPORTED_LOCATION ${QScintilla_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${QScintilla_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES "Qt6::Widgets")
endif()
mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY)
