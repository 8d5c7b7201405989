# The project's version, set once in project() at the top, as a header for the programs
# (tamby_version.h in TAMBY_VERSION_INCLUDE) and as a version resource in each shipped file.
set(TAMBY_PRODUCT_NAME "Corvane and Tessik")
set(TAMBY_VERSION_INCLUDE ${CMAKE_BINARY_DIR}/version-include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${TAMBY_VERSION_INCLUDE}/tamby_version.h @ONLY)
set(TAMBY_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

# tamby_version_resource(target "description"): the target's file gets a version resource
# with the project's version as file and product version and this description.
function(tamby_version_resource target description)
  get_target_property(type ${target} TYPE)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(TAMBY_VERSION_FILETYPE VFT_APP)
    set(TAMBY_VERSION_FILE ${name}.exe)
  else()
    set(TAMBY_VERSION_FILETYPE VFT_DLL)
    set(TAMBY_VERSION_FILE ${name}.dll)
  endif()
  set(TAMBY_VERSION_INTERNAL ${name})
  set(TAMBY_VERSION_DESCRIPTION "${description}")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${TAMBY_VERSION_TEMPLATE} ${script} @ONLY)
  target_sources(${target} PRIVATE ${script})
endfunction()
