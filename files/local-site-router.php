<?php
// Router of PHP's built-in server for the local meeting site (and the tests'
// sites): every request goes on to the server as it came, except one whose
// path holds a NUL byte. The server answers that with 400 when the path
// names an existing file and 404 when it names none, so that anyone could
// tell a host file or a meeting's password file from a missing one; it gets
// the server's own answer for a missing file, whatever is there.
if (strpos(rawurldecode((string)parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH)), "\0") !== false
    || strpos($_SERVER['SCRIPT_NAME'], "\0") !== false) {
    require __DIR__ . '/scripts/nnotfound.txt';
}
return false;
