<?php
// Combined entry of the site scripts, required by the stub "nscript<version>.<ext>"
// that sets $ext and $gScriptDir: "?s=<name>" runs that script of this folder.
// Without a name it answers "OK" and this folder's name, so that the program can
// tell whether the site's scripts are current.
$name = isset($_GET['s']) && is_string($_GET['s']) ? $_GET['s'] : '';
$extension = (isset($ext) && is_string($ext) && preg_match('/^\.[A-Za-z0-9]+$/', $ext)) ? $ext : '.php';
if ($name === '') {
    header('Content-Type: text/plain; charset=utf-8');
    echo "OK\n" . basename(__DIR__) . '/';
    exit;
}
if (!preg_match('/^n[a-z0-9]{1,31}$/', $name) || $name === 'nscript' || $name === 'ninclude'
    || !is_file(__DIR__ . '/' . $name . $extension)) {
    http_response_code(404);
    header('Content-Type: text/plain; charset=utf-8');
    echo 'ERROR: unknown script';
    exit;
}
require __DIR__ . '/' . $name . $extension;
