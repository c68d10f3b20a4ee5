#include "net/HiddenSiteFile.h"

// Apache's page for a missing file, with the server's signature when it shows
// one, under the status and type Apache sends with it.
const char kHostFileAnswer[] =
    R"(<?php header_remove('X-Powered-By'); header('Content-Type: text/html; charset=iso-8859-1', true, 404); echo "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n<html><head>\n<title>404 Not Found</title>\n</head><body>\n<h1>Not Found</h1>\n<p>The requested URL was not found on this server.</p>\n", empty($_SERVER['SERVER_SIGNATURE']) ? '' : "<hr>\n" . $_SERVER['SERVER_SIGNATURE'], "</body></html>\n"; ?>)";
