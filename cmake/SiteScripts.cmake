# Writes what the program knows of the site's scripts, taken from files/scripts
# at build time so that it always matches what the build ships: the SHA-256 of
# every file that deployment sends (the stub check of nscript answers the same
# for the files on the site), and the fixed answer of hidden files, whose one
# source is nnotfound.txt (its text without the final line break).
#   cmake -DSCRIPTS=<files/scripts> -DOUTPUT=<file.cpp> -P SiteScripts.cmake
if(NOT SCRIPTS OR NOT OUTPUT)
  message(FATAL_ERROR "SiteScripts.cmake needs SCRIPTS and OUTPUT")
endif()

file(READ ${SCRIPTS}/nnotfound.txt _answer)
string(REGEX REPLACE "\n+$" "" _answer "${_answer}")
if(_answer MATCHES "\\)qv\"")
  message(FATAL_ERROR "nnotfound.txt holds the end of the raw string that carries it")
endif()

# README.md is for the developers, and names beginning with "_" are never
# uploaded: deployment leaves both behind.
file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE ${SCRIPTS} ${SCRIPTS}/*)
list(REMOVE_ITEM _files README.md)
list(FILTER _files EXCLUDE REGEX "(^|/)_[^/]*$")
list(SORT _files)
set(_table "")
foreach(_file IN LISTS _files)
  file(SHA256 ${SCRIPTS}/${_file} _digest)
  string(APPEND _table "    {\"${_file}\", \"${_digest}\"},\n")
endforeach()

set(_text "// Generated from files/scripts by cmake/SiteScripts.cmake at build time.
#include \"net/HiddenSiteFile.h\"
#include \"net/ShippedScripts.h\"

const char kHostFileAnswer[] = R\"qv(${_answer})qv\";

const ShippedScript kShippedScripts[] = {
${_table}};
const size_t kShippedScriptCount = sizeof kShippedScripts / sizeof kShippedScripts[0];
")
# Written only when it changes, so that a build without changes compiles nothing.
set(_old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE ${OUTPUT} "${_text}")
endif()
