<?php
// Makes a room folder ready for its meetings (or renews it after an update):
// the stub of the combined script, the attendee entry "nlogin.<ext>", the
// version script "ngetversion.<ext>", the working folders nlogs, nslides and
// nmeetings, and empty default pages in the room's folders and the site folder
// where they have none; event folders that earlier versions named after a
// meeting's password move to random names. Called through the site folder's stub
// with the room folder's name in "dir". The three script files are fixed
// texts; only a checked version number and extension go into them. Replies "OK".
require_once __DIR__ . '/ninclude.php';

// Gives the folder and the folders below it, to the given depth, a default
// page where they have none: the room's working folders and what meetings and
// recordings made before default pages were written (meeting, event and frame
// folders). Links are never followed.
function nnr_default_pages($dir, $depth)
{
    nq_default_page($dir);
    if ($depth <= 0) {
        return;
    }
    foreach (scandir($dir) ?: array() as $name) {
        $path = $dir . '/' . $name;
        if ($name !== '.' && $name !== '..' && $name[0] !== '.' && !is_link($path) && is_dir($path)) {
            nnr_default_pages($path, $depth - 1);
        }
    }
}

$version = nq_arg('version');
$dir = nq_arg('dir');
// An empty extension is the default one. A name of its own, so that the
// stub's $ext (the site's extension) still counts in the name checks.
$roomExt = nq_arg('ext') === '' ? 'php' : nq_arg('ext');
$index = nq_arg('index');
$mode = nq_mode(nq_arg('mode'));

if (!preg_match('/^[0-9]{1,4}(\.[0-9]{1,4}){3}$/', $version)) {
    nq_error('invalid version');
}
if (!preg_match('/^[A-Za-z0-9]{1,8}$/', $roomExt)) {
    nq_error('invalid extension');
}
$name = rtrim($dir, '/');
nq_check_folder_name($name);
if ($index !== '') {
    nq_check_file_name($index);
}

$folder = nq_existing(nq_parts($name));
if ($folder === false || !is_dir($folder) || $folder === nq_root()) {
    nq_error('room folder not found');
}
// A version folder holds the shared scripts: renewing it as a room would
// write stubs over them.
if (is_file($folder . '/ninclude.php')) {
    nq_error('not a room folder');
}
nq_require_auth($folder);

$up = '../' . $version . '/';
$stubName = 'nscript' . ($version === '2.0.24.0' ? '' : str_replace('.', '', $version)) . '.' . $roomExt;
$stub = "<?php \$ext='." . $roomExt . "'; \$gScriptDir=__DIR__ . '/" . $up . "'; require __DIR__ . '/" . $up
    . 'nscript.' . $roomExt . "'; ?>";
$login = "<?php \$ext='." . $roomExt . "'; require __DIR__ . '/" . $up . 'nlogin.' . $roomExt . "'; ?>";
$getVersion = "<?php header('Content-Type: text/plain; charset=utf-8'); echo '" . $version . "'; ?>";

nq_write_file($folder, $stubName, $stub, null, $mode);
nq_write_file($folder, 'nlogin.' . $roomExt, $login, null, $mode);
nq_write_file($folder, 'ngetversion.' . $roomExt, $getVersion, null, $mode);
nq_copy_access_rules($folder);

// The scripts write logs, slides and meetings here, so the server's own
// user must be able to write: folders made by FTP under another user are
// opened up as far as this user may.
foreach (array('nlogs', 'nslides', 'nmeetings') as $work) {
    $path = $folder . '/' . $work;
    if (is_link($path)) {
        nq_error('the working folder is a link');
    }
    if (!is_dir($path)) {
        if (!@mkdir($path, 0755)) {
            nq_error('cannot create folder');
        }
        nq_apply_mode($path, $mode);
    } elseif (!is_writable($path)) {
        @chmod($path, 0777);
    }
}
// Meetings given their password by earlier versions keep event folders named
// after it, which anyone finds by trying passwords: they move to random names
// now, the first time these scripts serve the room.
// Host files, password files and host scripts of the earlier names, which a
// request for that name tells apart from a missing one, take random names.
foreach (scandir($folder . '/nmeetings') ?: array() as $meeting) {
    $path = $folder . '/nmeetings/' . $meeting;
    if (preg_match('/^mt[0-9a-f]{1,8}$/D', $meeting) && !is_link($path) && is_dir($path)) {
        nq_retire_derived_folders($path, null, $mode);
        nq_settle_keyed_files($path);
    }
}
nq_settle_keyed_files($folder);
nq_settle_keyed_files(nq_root());
if ($index !== '' && !file_exists($folder . '/' . $index)) {
    nq_write_file($folder, $index, '', null, $mode);
}
nnr_default_pages($folder, 4);
// The site folder holds the host files: it gets a page unless the host has one.
nq_default_page(nq_root());
nq_ok();
