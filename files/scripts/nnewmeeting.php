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
// The meeting's stub reaches the scripts in the version folder beside the
// room folder. A folder without them there (the site folder itself, a folder
// deeper down) is no room: a meeting made in it would answer every request
// with a server error.
if (!is_file(dirname(nq_root()) . '/' . $version . '/nscript.' . $ext)) {
    nq_error('not a room folder');
}

list($base, $rest) = nq_locate(nq_parts($dir));
$folder = nq_make_folders($base, $rest, $mode, $index === '' ? 'index.html' : $index);

// The stub reaches the version folder beside the room folder: meeting folder,
// nmeetings, room, site.
$up = '../../../' . $version . '/';
$stubName = 'nscript' . ($version === '2.0.24.0' ? '' : str_replace('.', '', $version)) . '.' . $ext;
$stub = "<?php \$ext='." . $ext . "'; \$gScriptDir=__DIR__ . '/" . $up . "'; require __DIR__ . '/" . $up
    . 'nscript.' . $ext . "'; ?>";
// The view page speaks the room's language: its notice and language come from
// the room's own view page, which the program publishes filled; without one,
// in English.
$view = "<?php\n// View page of a meeting: the attendee viewer of the version folder.\n"
    . "header('Content-Type: text/html; charset=utf-8');\n"
    . "\$notice = 'Joining a live meeting or playing a recording needs the meeting viewer, which this release does "
    . "not include.';\n"
    . "\$lang = 'en';\n"
    . "\$room = @file_get_contents(__DIR__ . '/../../dravo.html');\n"
    . "if (is_string(\$room)) {\n"
    . "    if (preg_match('/<p class=\"notice\">(.*?)<\\/p>/s', \$room, \$m)) {\n"
    . "        \$notice = html_entity_decode(strip_tags(\$m[1]), ENT_QUOTES | ENT_HTML5, 'UTF-8');\n"
    . "    }\n"
    . "    if (preg_match('/<html lang=\"([A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*)\"/', \$room, \$m)) {\n"
    . "        \$lang = \$m[1];\n"
    . "    }\n"
    . "}\n"
    . "?>\n"
    . "<!DOCTYPE html>\n<html lang=\"<?php echo \$lang; ?>\"><head><meta charset=\"utf-8\">\n"
    . "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Meeting</title>\n"
    . "<style>html, body { margin: 0; height: 100%; } body { font-family: sans-serif; line-height: 1.4; }\n"
    . ".notice { max-width: 40em; margin: 0 auto; padding: 2em 1em; }</style></head>\n"
    . "<body><object type=\"application/x-shockwave-flash\" data=\"" . $up
    . "dravo.swf\" width=\"100%\" height=\"100%\">\n"
    . "<p class=\"notice\"><?php echo htmlspecialchars(\$notice, ENT_QUOTES | ENT_HTML5, 'UTF-8'); ?></p>\n"
    . "</object></body></html>\n";

nq_write_file($folder, $stubName, $stub, null, $mode);
nq_write_file($folder, 'dravo.' . $ext, $view, null, $mode);
nq_copy_access_rules($folder);
if ($index !== '' && !file_exists($folder . '/' . $index)) {
    nq_write_file($folder, $index, '', null, $mode);
}
// A meeting folder made before default pages were written gets one too.
nq_default_page($folder);
nq_ok();
