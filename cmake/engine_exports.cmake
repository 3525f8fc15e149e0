# qlookup_engine_exports(target): the engine library `target` exports exactly
# the functions of the engine's interface, through a module-definition file
# made from their one description (engine/engine_interface.h). A function the
# library lacks fails its link.
function(qlookup_engine_exports target)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.def)
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.i)
  add_custom_command(OUTPUT ${def}
    COMMAND ${CMAKE_CXX_COMPILER} -E -P -x c++ -std=c++20 -DWIN32_LEAN_AND_MEAN -DNOMINMAX -DUNICODE -D_UNICODE
            -I${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/cmake/engine_exports.cpp -o ${listing}
    COMMAND ${CMAKE_COMMAND} -DLISTING=${listing} -DDEF=${def} -P ${PROJECT_SOURCE_DIR}/cmake/engine_exports_def.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/engine/engine_interface.h ${PROJECT_SOURCE_DIR}/cmake/engine_exports.cpp
            ${PROJECT_SOURCE_DIR}/cmake/engine_exports_def.cmake
    COMMENT "The export list of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${def})
endfunction()
