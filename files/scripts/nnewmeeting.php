<?php
// Creates a meeting folder "nmeetings/mt<hex id>" in the room folder (or renews
// it): the folder, its empty default page, the stub of the combined script and
// the view page "dravo.<ext>". The two script files are fixed texts; only a
// checked version number and extension go into them. Replies "OK".
require_once __DIR__ . '/ninclude.php';

nq_require_auth(nq_root());

$version = nq_arg('version');
$dir = nq_arg('dir');
// An empty extension is the default one.
$ext = nq_arg('ext') === '' ? 'php' : nq_arg('ext');
$index = nq_arg('index');
$mode = nq_mode(nq_arg('mode'));

if (!preg_match('/^[0-9]{1,4}(\.[0-9]{1,4}){3}$/', $version)) {
    nq_error('invalid version');
}
if (!preg_match('/^nmeetings\/mt[0-9a-f]{1,8}\/?$/', $dir)) {
    nq_error('invalid meeting folder');
}
if (!preg_match('/^[A-Za-z0-9]{1,8}$/', $ext)) {
    nq_error('invalid extension');
}
if ($index !== '') {
    nq_check_file_name($index);
}

list($base, $rest) = nq_locate(nq_parts($dir));
$folder = nq_make_folders($base, $rest, $mode);

// The stub reaches the version folder beside the room folder: meeting folder,
// nmeetings, room, site.
$up = '../../../' . $version . '/';
$stubName = 'nscript' . ($version === '2.0.24.0' ? '' : str_replace('.', '', $version)) . '.' . $ext;
$stub = "<?php \$ext='." . $ext . "'; \$gScriptDir=__DIR__ . '/" . $up . "'; require __DIR__ . '/" . $up
    . 'nscript.' . $ext . "'; ?>";
$view = "<?php\n// View page of a meeting: the attendee viewer of the version folder.\n"
    . "header('Content-Type: text/html; charset=utf-8');\n?>\n"
    . "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Meeting</title></head>\n"
    . "<body style=\"margin:0\"><object type=\"application/x-shockwave-flash\" data=\"" . $up
    . "dravo.swf\" width=\"100%\" height=\"100%\"></object></body></html>\n";

nq_write_file($folder, $stubName, $stub, null, $mode);
nq_write_file($folder, 'dravo.' . $ext, $view, null, $mode);
nq_copy_access_rules($folder);
if ($index !== '' && !file_exists($folder . '/' . $index)) {
    nq_write_file($folder, $index, '', null, $mode);
}
nq_ok();
