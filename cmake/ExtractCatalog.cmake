# Extracts the catalog template (the .pot) from the program's sources: every
# text marked with _(), wxTRANSLATE() or wxGetTranslation() in src/. Run as a
# script, so that the build, the catalog check and scripts/update-catalog
# extract with the same keywords:
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT=<file.pot> [-DXGETTEXT=<program>] -P ExtractCatalog.cmake
if(NOT SOURCE_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "ExtractCatalog.cmake needs SOURCE_DIR and OUTPUT")
endif()
if(NOT XGETTEXT)
  find_program(XGETTEXT xgettext REQUIRED)
endif()

# Relative, sorted paths: the references in the template do not depend on
# where the tree lies, and the template is the same on every machine.
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.inc)
list(SORT _sources)
get_filename_component(_outputDir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${_outputDir})
string(REPLACE ";" "\n" _list "${_sources}")
file(WRITE ${OUTPUT}.files "${_list}\n")

execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8
    --keyword=_ --keyword=wxTRANSLATE --keyword=wxGetTranslation:1
    --keyword=wxPLURAL:1,2 --keyword=wxGETTEXT_IN_CONTEXT:1c,2
    --add-comments=TRANSLATORS: --package-name=Dravo --msgid-bugs-address=
    --files-from=${OUTPUT}.files --output=${OUTPUT}.new
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE _result
  ERROR_VARIABLE _errors)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "xgettext failed:\n${_errors}")
endif()
file(REMOVE ${OUTPUT}.files)
# The template names its creation time; keep the old file when nothing else
# changed, so that what depends on it is not rebuilt for nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} _old)
  file(READ ${OUTPUT}.new _new)
  string(REGEX REPLACE "\"POT-Creation-Date:[^\n]*\n" "" _old "${_old}")
  string(REGEX REPLACE "\"POT-Creation-Date:[^\n]*\n" "" _new "${_new}")
  if(_old STREQUAL _new)
    file(REMOVE ${OUTPUT}.new)
    return()
  endif()
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
