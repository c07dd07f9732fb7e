# Command permissions: the catalogue and grant data in this folder, resolved at build time into
# the generated table, plus the judge that checks each call against it.
set(permissions_dir ${CMAKE_CURRENT_LIST_DIR})
set(permissions_output ${CMAKE_BINARY_DIR}/generated/app/permissions/permission_table_data.cpp)
file(GLOB permissions_group_files CONFIGURE_DEPENDS ${permissions_dir}/groups/*.json)

add_custom_command(
  OUTPUT ${permissions_output}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/app/permissions
  COMMAND gen_permissions ${permissions_dir}/catalogue.json ${permissions_dir}/grants.json ${permissions_output}
  DEPENDS gen_permissions ${permissions_dir}/catalogue.json ${permissions_dir}/grants.json ${permissions_group_files}
  COMMENT "Generating the command permission table")
# orvane_core lives in the top directory, so the rule above only runs through a target of this one.
add_custom_target(orvane_permission_table DEPENDS ${permissions_output})
add_dependencies(orvane_core orvane_permission_table)

target_sources(orvane_core PRIVATE
  ${permissions_output}
  ${permissions_dir}/glob_match.cpp
  ${permissions_dir}/page_origin.cpp
  ${permissions_dir}/permission_judge.cpp)

# The unit tests run the generator on broken data to see it refuse; they learn where it is once
# the tests directory has been read.
function(orvane_permissions_wire_tests)
  if(TARGET orvane_unit_tests)
    target_compile_definitions(orvane_unit_tests PRIVATE ORVANE_GEN_PERMISSIONS="$<TARGET_FILE:gen_permissions>")
    add_dependencies(orvane_unit_tests gen_permissions)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvane_permissions_wire_tests)
