# embed_glsl(<target> <file>...): compiles each GLSL file into <target> as a NUL-terminated
# array named glsl_<path with / and . turned into _>, e.g. shaders/lib/common.glsl becomes
# glsl_shaders_lib_common. The text is embedded byte for byte at build time.
function(embed_glsl target)
  foreach(file IN LISTS ARGN)
    string(REGEX REPLACE "\\.glsl$" "" stem "${file}")
    string(REGEX REPLACE "[/.-]" "_" symbol "glsl_${stem}")
    set(input "${PROJECT_SOURCE_DIR}/${file}")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
              -P "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
      DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake"
      COMMENT "Embedding ${file}"
      VERBATIM)
    target_sources(${target} PRIVATE "${output}")
  endforeach()
endfunction()
