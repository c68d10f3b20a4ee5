# Every shipped language catalog translates every text the sources mark, holds
# no fuzzy translation and passes msgfmt's checks (formats, mnemonics, header).
file(GLOB _shippedCatalogs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/locale/*/dravo.po)
foreach(_catalog IN LISTS _shippedCatalogs)
  get_filename_component(_languageDir ${_catalog} DIRECTORY)
  get_filename_component(_language ${_languageDir} NAME)
  add_test(NAME app_catalog_${_language}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DCATALOG=${_catalog}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/catalog_${_language}
      -P ${CMAKE_SOURCE_DIR}/cmake/CheckCatalog.cmake)
endforeach()
