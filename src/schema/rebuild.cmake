# The database rebuild (an empty database from a project's catalogue) on the Jet 4 writer.
add_library(zolvent_rebuild STATIC ${CMAKE_CURRENT_LIST_DIR}/rebuild.cpp)
target_link_libraries(zolvent_rebuild PUBLIC zolvent_access_writer zolvent_access zolvent_repository zolvent_core)
