<?php
// Combined entry of the site scripts, required by the stub "nscript<version>.<ext>"
// that sets $ext and $gScriptDir: "?s=<name>" runs that script of this folder.
// Without a name it answers "OK", this folder's name, and the SHA-256 of each
// file the folder holds, so that the program can tell whether the site's
// scripts are its own, byte for byte.
$name = isset($_GET['s']) && is_string($_GET['s']) ? $_GET['s'] : '';
$extension = (isset($ext) && is_string($ext) && preg_match('/^\.[A-Za-z0-9]+$/', $ext)) ? $ext : '.php';

// Lines "<sha256> <path>" of the files below $dir, folders up to $depth deep.
// Dot names other than the access rules are left out (the guess records'
// folder has a secret name), and so are links and files too big for a script
// (the viewer); the check stays bounded on any folder.
function ns_digests($dir, $prefix, $depth, &$lines)
{
    $names = @scandir($dir);
    if ($names === false) {
        return;
    }
    foreach ($names as $n) {
        $path = $dir . '/' . $n;
        if (($n[0] === '.' && $n !== '.htaccess') || preg_match('/[\x00-\x20\x7f]/', $n) || is_link($path)
            || count($lines) >= 500) {
            continue;
        }
        if (is_dir($path)) {
            if ($depth > 0) {
                ns_digests($path, $prefix . $n . '/', $depth - 1, $lines);
            }
        } elseif (is_file($path) && @filesize($path) <= 1048576) {
            $digest = @hash_file('sha256', $path);
            if (is_string($digest)) {
                $lines[] = $digest . ' ' . $prefix . $n;
            }
        }
    }
}

if ($name === '') {
    header('Content-Type: text/plain; charset=utf-8');
    header('Cache-Control: no-store');
    $lines = array();
    ns_digests(__DIR__, '', 2, $lines);
    echo "OK\n" . basename(__DIR__) . "/\n" . implode("\n", $lines);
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
