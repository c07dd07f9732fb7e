# Warnings for our own targets; -Werror only when orvane is the top-level project.
function(orvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(PROJECT_IS_TOP_LEVEL AND ORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
option(ORVANE_WERROR "Treat warnings as errors in our own targets" OFF)

# Embeds text files (page scripts) into `target` as `extern const std::string_view` objects.
# Usage: orvane_embed_text(target NAMESPACE ns FILES name=path ...)
function(orvane_embed_text target)
  cmake_parse_arguments(ARG "" "NAMESPACE" "FILES" ${ARGN})
  foreach(entry IN LISTS ARG_FILES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 symbol)
    list(GET parts 1 source)
    get_filename_component(source "${source}" ABSOLUTE)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${output} -DSYMBOL=${symbol} -DNAMESPACE=${ARG_NAMESPACE}
              -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
      DEPENDS "${source}" ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
      COMMENT "Embedding ${entry}")
    target_sources(${target} PRIVATE "${output}")
    # The rule for a generated file is only emitted in a directory where some target lists it;
    # targets such as orvane_shell live in the top directory, so give each file a target here.
    add_custom_target(orvane_embed_${symbol} DEPENDS "${output}")
    add_dependencies(${target} orvane_embed_${symbol})
  endforeach()
endfunction()
