# The language catalogs beside the programs: every locale/<language>/<domain>.po
# is compiled with msgfmt into <runtime>/locale/<language>/<domain>.mo, with the
# source copied beside it for translators to edit. The run-time folder is a real
# folder so that nothing built lands in the source tree.
find_program(QUORVEX_MSGFMT msgfmt REQUIRED)
set(_catalogDir ${QUORVEX_RUNTIME_DIR}/locale)
if(IS_SYMLINK ${_catalogDir})
  file(REMOVE ${_catalogDir})  # a link to the source folder, from an older build layout
endif()
file(MAKE_DIRECTORY ${_catalogDir})

file(GLOB _catalogSources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/locale/*/*.po)
set(_catalogOutputs)
foreach(_po IN LISTS _catalogSources)
  get_filename_component(_languageDir ${_po} DIRECTORY)
  get_filename_component(_language ${_languageDir} NAME)
  get_filename_component(_domain ${_po} NAME_WE)
  set(_out ${_catalogDir}/${_language})
  add_custom_command(
    OUTPUT ${_out}/${_domain}.mo ${_out}/${_domain}.po
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND ${QUORVEX_MSGFMT} --check -o ${_out}/${_domain}.mo ${_po}
    COMMAND ${CMAKE_COMMAND} -E copy ${_po} ${_out}/${_domain}.po
    DEPENDS ${_po}
    COMMENT "Compiling the ${_language} catalog ${_domain}"
    VERBATIM)
  list(APPEND _catalogOutputs ${_out}/${_domain}.mo ${_out}/${_domain}.po)
  # Installed where the system keeps catalogs; the source, which a translator
  # starts a new language from, with the program's data.
  install(FILES ${_out}/${_domain}.mo
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${_language}/LC_MESSAGES)
  install(FILES ${_out}/${_domain}.po
          DESTINATION ${QUORVEX_INSTALL_DATADIR}/locale/${_language})
endforeach()
add_custom_target(quorvex_catalogs ALL DEPENDS ${_catalogOutputs})

# The catalog template, extracted from the sources at every build that changes
# them: scripts/update-catalog merges it into the catalogs, and the catalog
# test checks every catalog against it.
set(QUORVEX_CATALOG_TEMPLATE ${CMAKE_BINARY_DIR}/locale/dravo.pot)
file(GLOB_RECURSE _catalogInputs CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.inc)
find_program(QUORVEX_XGETTEXT xgettext REQUIRED)
add_custom_command(
  OUTPUT ${QUORVEX_CATALOG_TEMPLATE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${QUORVEX_CATALOG_TEMPLATE}
    -DXGETTEXT=${QUORVEX_XGETTEXT} -P ${CMAKE_SOURCE_DIR}/cmake/ExtractCatalog.cmake
  DEPENDS ${_catalogInputs} ${CMAKE_SOURCE_DIR}/cmake/ExtractCatalog.cmake
  COMMENT "Extracting the catalog template dravo.pot"
  VERBATIM)
add_custom_target(quorvex_catalog_template ALL DEPENDS ${QUORVEX_CATALOG_TEMPLATE})
