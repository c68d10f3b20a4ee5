// Private files that the site keeps as PHP scripts (a login's host file, a
// password meeting's password file) so that no web server hands them out:
// each ends in a fixed block that, run by a direct request, answers as the
// server answers for a missing file. The site's scripts read such files as
// text and never run them.
#pragma once

// The fixed block: the text of files/scripts/nnotfound.txt, which the site's
// scripts read to accept exactly this text after a private file's data,
// built into the program (cmake/SiteScripts.cmake).
extern const char kHostFileAnswer[];
