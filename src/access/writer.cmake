# The Jet 4 writer: Qt Core only (no libmdb).
add_library(zolvent_access_writer STATIC
  ${CMAKE_CURRENT_LIST_DIR}/jet4_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jet4_sort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jet4_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jet4_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jet4_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/writer.cpp
)
target_link_libraries(zolvent_access_writer PUBLIC zolvent_access_sql zolvent_core Qt6::Core)
