# Checks a language catalog against a template freshly extracted from the
# sources: fails when msgfmt finds a fault (a format or mnemonic that does not
# match its English text, a broken header) or when any text of the program has
# no translation or only a fuzzy one. Lists the texts concerned.
#   cmake -DSOURCE_DIR=<tree> -DCATALOG=<file.po> -DWORK_DIR=<folder> -P CheckCatalog.cmake
foreach(_tool xgettext msgfmt msgmerge msgattrib)
  string(TOUPPER ${_tool} _var)
  find_program(${_var} ${_tool} REQUIRED)
endforeach()
if(NOT SOURCE_DIR OR NOT CATALOG OR NOT WORK_DIR)
  message(FATAL_ERROR "CheckCatalog.cmake needs SOURCE_DIR, CATALOG and WORK_DIR")
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
set(_template ${WORK_DIR}/dravo.pot)
set(_merged ${WORK_DIR}/merged.po)

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DOUTPUT=${_template} -DXGETTEXT=${XGETTEXT}
    -P ${CMAKE_CURRENT_LIST_DIR}/ExtractCatalog.cmake
  COMMAND_ERROR_IS_FATAL ANY)

set(_faults "")
execute_process(
  COMMAND ${MSGFMT} --check --check-accelerators=& -o /dev/null ${CATALOG}
  RESULT_VARIABLE _result ERROR_VARIABLE _errors)
if(NOT _result EQUAL 0)
  string(APPEND _faults "msgfmt finds faults in ${CATALOG}:\n${_errors}\n")
endif()

# Merging without fuzzy matching: a text the catalog lacks stays untranslated
# instead of borrowing a near neighbour's translation.
execute_process(
  COMMAND ${MSGMERGE} --quiet --no-fuzzy-matching -o ${_merged} ${CATALOG} ${_template}
  COMMAND_ERROR_IS_FATAL ANY)
foreach(_kind untranslated only-fuzzy)
  execute_process(
    COMMAND ${MSGATTRIB} --${_kind} --no-obsolete --no-wrap ${_merged}
    OUTPUT_VARIABLE _entries
    COMMAND_ERROR_IS_FATAL ANY)
  # msgattrib keeps the header with the entries; an entry is a non-empty msgid.
  string(REGEX MATCHALL "\nmsgid \"[^\n]+\"\n|\nmsgid \"\"\n\"" _ids "\n${_entries}")
  list(FILTER _ids EXCLUDE REGEX "^\nmsgid \"\"\n$")
  list(LENGTH _ids _count)
  if(_count GREATER 0)
    string(REPLACE "only-fuzzy" "fuzzy" _name ${_kind})
    string(APPEND _faults "${CATALOG} has ${_count} ${_name} texts (scripts/update-catalog lists them too):\n${_entries}\n")
  endif()
endforeach()

if(_faults)
  message(FATAL_ERROR "${_faults}")
endif()
execute_process(COMMAND ${MSGFMT} --statistics -o /dev/null ${_merged} ERROR_VARIABLE _statistics)
message(STATUS "${CATALOG}: ${_statistics}")
