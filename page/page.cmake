# An entry as a page: the sources of the page library, for the program and for the fuzz
# project, which compiles them with its own sanitizers. litehtml's package declares its headers
# and definitions on its static library only: vombra_litehtml gives them to its shared one.
find_package(litehtml REQUIRED CONFIG)
get_target_property(vombra_litehtml_includes litehtml-static INTERFACE_INCLUDE_DIRECTORIES)
add_library(vombra_litehtml INTERFACE)
target_include_directories(vombra_litehtml INTERFACE ${vombra_litehtml_includes})
target_compile_definitions(vombra_litehtml INTERFACE LITEHTML_UTF8)
target_link_libraries(vombra_litehtml INTERFACE litehtml)

set(VOMBRA_PAGE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/boundedparse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/boundedparse_p.h
    ${CMAKE_CURRENT_LIST_DIR}/masterstyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/masterstyle_p.h
    ${CMAKE_CURRENT_LIST_DIR}/pagecontainer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pagecontainer_p.h
    ${CMAKE_CURRENT_LIST_DIR}/pagedocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pagedocument_p.h
    ${CMAKE_CURRENT_LIST_DIR}/pagestyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pagestyle_p.h
    ${CMAKE_CURRENT_LIST_DIR}/pagesanitizer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pagesanitizer.h
    ${CMAKE_CURRENT_LIST_DIR}/pagetextmap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pagetextmap_p.h)
