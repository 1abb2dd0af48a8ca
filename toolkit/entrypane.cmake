# The entry pane's parts and litehtml, for the toolkit and for the fuzz project, which compiles
# the parts with its own sanitizers. litehtml's package gives its headers and definitions with
# its static library only.
find_package(litehtml REQUIRED CONFIG)
get_target_property(vombra_litehtml_includes litehtml-static INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(litehtml PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${vombra_litehtml_includes}"
    INTERFACE_COMPILE_DEFINITIONS LITEHTML_UTF8)

set(VOMBRA_ENTRY_PANE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/masterstyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/masterstyle.h
    ${CMAKE_CURRENT_LIST_DIR}/pagebounds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pagebounds.h
    ${CMAKE_CURRENT_LIST_DIR}/pagecontainer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pagecontainer.h
    ${CMAKE_CURRENT_LIST_DIR}/pagetextmap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pagetextmap.h
    ${CMAKE_CURRENT_LIST_DIR}/webbrowser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webbrowser.h
    ${CMAKE_CURRENT_LIST_DIR}/webbrowseraccessible.cpp
    ${CMAKE_CURRENT_LIST_DIR}/webbrowseraccessible.h)
