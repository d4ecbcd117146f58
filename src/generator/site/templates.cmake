# The two generic templates of the multi-page site (table page, field-configuration page)
# and the helpers every writer shares.
add_library(zolvent_site_templates STATIC
  ${CMAKE_CURRENT_LIST_DIR}/table_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cnf_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jet_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metadata_inc.cpp
)
target_link_libraries(zolvent_site_templates PUBLIC zolvent_gen_snapshot zolvent_gen_common zolvent_repository)
