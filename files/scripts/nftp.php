<?php
// File service of the meeting site: reading, listing and (with the room's id and
// code) changing files below the site folder. Replies are text beginning "OK" or "ERROR".
require_once __DIR__ . '/ninclude.php';

// Files of the folders of personal data are read and listed only with the
// room's id and code. Checked before anything is looked up, so that names
// there cannot be probed; a refusal answers as a missing entry would.
function nftp_private_allowed($parts)
{
    if (!nq_is_private_folder_path($parts)) {
        return true;
    }
    list($base, $rest) = nq_locate($parts);
    return nq_authorized($base);
}

// The changing commands that name an existing entry refuse a path in a folder
// of personal data before they look at it, as get and listdir do: without
// the room's code every path there gets one refusal, so that a meeting's
// registrations or a room's logs cannot be told from missing ones.
function nftp_refuse_private($parts)
{
    if (!nftp_private_allowed($parts)) {
        nq_error('not authorized');
    }
}

// The scripts' own hidden records: the guess guard's folder and lock
// (".nguard_*"), the locks of the private folders (".nlock" and the like) and
// the hidden names of files being written (".nq*.tmp"). No changing command
// names one, not even with the site owner's code: a guard whose records its
// owner could move, delete or replace would count nothing. Refused before
// anything is looked up, as for a host file's name.
function nftp_is_scripts_record($name)
{
    return strpos(nq_lower_name($name), '.n') === 0;
}

function nftp_refuse_scripts_records($parts)
{
    foreach ($parts as $p) {
        if (nftp_is_scripts_record($p)) {
            nq_error('invalid name');
        }
    }
}

function nftp_get()
{
    global $NQ_ERROR_STATUS;
    // Any refusal, a malformed path or a link out of the site as well, fails
    // the transfer rather than giving the error text as the file's bytes.
    $NQ_ERROR_STATUS = 404;
    $parts = nq_parts(nq_arg('arg1'));
    if (!nftp_private_allowed($parts)) {
        nq_error('file not found', 404);
    }
    $real = nq_existing($parts);
    if ($real === false || !is_file($real) || !count($parts)
        || nq_is_hidden($parts) || nq_is_hidden(array(basename($real)))) {
        nq_error('file not found', 404);
    }
    header('Content-Type: application/octet-stream');
    header('Content-Length: ' . filesize($real));
    readfile($real);
    exit;
}

function nftp_getsize()
{
    $parts = nq_parts(nq_arg('arg1'));
    if (!nftp_private_allowed($parts)) {
        nq_error('not found');
    }
    $real = nq_existing($parts);
    if ($real === false || (count($parts) && (nq_is_hidden($parts) || nq_is_hidden(array(basename($real)))))) {
        nq_error('not found');
    }
    nq_ok(is_file($real) ? sprintf('%u', filesize($real)) : '0');
}

// Only for the room's host: the answer tells an existing folder from a
// missing one, which would lead a guess to a meeting's event folder.
function nftp_iswritable()
{
    $parts = nq_parts(nq_arg('arg1'));
    list($base, $rest) = nq_locate($parts);
    if (!nq_authorized($base)) {
        nq_error('not authorized');
    }
    $real = nq_existing($parts);
    if ($real === false || nq_is_hidden($parts)
        || (count($parts) && nq_is_hidden(array(basename($real))))) {
        nq_error('not found');
    }
    nq_ok(is_writable($real) ? 'YES' : 'NO');
}

// One line per entry: level 0 the name, level 1 the name and size, level 2 the
// path (the listed folder and the name), the size and the modification time.
// Folders end with "/". Links are never listed as folders: a link to a file in
// the site is listed as that file, any other link not at all.
function nftp_listdir()
{
    $folder = nq_arg('arg1');
    $filter = nq_arg('arg2');
    $level = (int)nq_arg('arg3');
    $parts = nq_parts($folder);
    if (!nftp_private_allowed($parts)) {
        nq_error('not authorized');
    }
    // A hidden folder (".git", the guard's records) answers as a missing one,
    // and so does a link to one.
    $real = nq_existing($parts);
    if ($real === false || !is_dir($real)
        || (count($parts) && (nq_is_hidden($parts) || nq_is_hidden(array(basename($real)))))) {
        nq_error('folder not found');
    }
    $prefix = $folder === '' ? '' : rtrim($folder, '/') . '/';
    if ($folder === '/') {
        $prefix = '';
    }
    $names = scandir($real);
    if ($names === false) {
        nq_error('cannot list folder');
    }
    // The event folder of a meeting with a password is kept by its password
    // file (random names, "evt_<hex>", and the older ones named from the
    // password): only the room's id and code show it, so that a listing does
    // not lead past the password. They show the folders of personal data too,
    // whose presence and time tell who registered or met when.
    $showKept = nq_authorized($real);
    $lines = array();
    foreach ($names as $name) {
        if ($name === '.' || $name === '..' || nq_is_hidden(array($name))
            || (!$showKept && (preg_match('/^evt(-?[0-9]+(_[0-9a-f]*)?|_[0-9a-f]+)$/i', $name)
                || nq_is_private_folder_path(array($name))))
            || preg_match('/[\x00-\x1f\x7f]/', $name)
            || ($filter !== '' && strpos($name, $filter) === false)) {
            continue;
        }
        $path = $real . '/' . $name;
        if (is_link($path)) {
            $target = realpath($path);
            if (!nq_inside($target) || !is_file($target) || nq_is_hidden(array(basename($target)))) {
                continue;
            }
            $path = $target;
            $isDir = false;
        } else {
            $isDir = is_dir($path);
        }
        $st = @stat($path);
        $size = ($isDir || !$st) ? 0 : $st['size'];
        $time = $st ? $st['mtime'] : 0;
        $shown = $isDir ? $name . '/' : $name;
        if ($level >= 2) {
            $lines[] = sprintf('%s%s %u %u', $prefix, $shown, $size, $time);
        } elseif ($level == 1) {
            $lines[] = sprintf('%s %u', $shown, $size);
        } else {
            $lines[] = $shown;
        }
    }
    nq_ok(implode("\n", $lines));
}

function nftp_mpost()
{
    $parts = nq_parts(nq_arg('arg1'));
    nftp_refuse_scripts_records($parts);
    nftp_refuse_private($parts);
    list($base, $rest) = nq_locate($parts);
    if (!count($rest)) {
        nq_error('the target is a folder');
    }
    nq_require_auth($base);
    $name = array_pop($rest);
    // A password file is a PHP file of one fixed form; no other script is
    // ever written from an upload.
    $password = nq_is_password_file_name($name);
    if (!$password) {
        nq_check_file_name($name);
    }
    $mode = nq_mode(nq_arg('arg2'));
    $f = isset($_FILES['userfile']) ? $_FILES['userfile'] : null;
    if (!is_array($f) || !isset($f['error']) || is_array($f['error']) || $f['error'] !== UPLOAD_ERR_OK
        || !is_uploaded_file($f['tmp_name'])) {
        nq_error('upload failed (' . (is_array($f) && isset($f['error']) && !is_array($f['error']) ? $f['error'] : 'no file') . ')');
    }
    $bytes = null;
    if ($password) {
        $bytes = @file_get_contents($f['tmp_name'], false, null, 0, 4096);
        if (nq_password_file_lines($bytes) === null) {
            nq_error('files with a script extension cannot be created');
        }
    }
    foreach ($rest as $folder) {
        nq_check_folder_name($folder);
    }
    $dir = nq_make_folders($base, $rest, null);
    if ($password) {
        // Written under the random name of its sum (see nq_keyed_file).
        nq_keyed_write($dir, substr($name, 0, -4), 'nq_is_password_file_text', $bytes, $mode);
    } else {
        nq_write_file($dir, $name, $bytes, $f['tmp_name'], $mode);
    }
    nq_ok();
}

function nftp_mkdir()
{
    $parts = nq_parts(nq_arg('arg1'));
    nftp_refuse_scripts_records($parts);
    list($base, $rest) = nq_locate($parts);
    nq_require_auth($base);
    $page = nq_arg('arg2');
    $mode = nq_mode(nq_arg('arg3'));
    if ($page !== '') {
        nq_check_file_name($page);
    }
    foreach ($rest as $folder) {
        nq_check_folder_name($folder);
    }
    $dir = nq_make_folders($base, $rest, $mode, $page === '' ? 'index.html' : $page);
    if ($page !== '' && !file_exists($dir . '/' . $page) && !is_link($dir . '/' . $page)) {
        nq_write_file($dir, $page, '', null, null);
    }
    nq_ok();
}

// The old path may end in "*": the first entry of its folder whose name begins
// with the text before it (the event folder of a recording is moved this way).
function nftp_rename()
{
    $oldParts = nq_parts(nq_arg('arg1'));
    $newParts = nq_parts(nq_arg('arg2'));
    nftp_refuse_scripts_records($oldParts);
    nftp_refuse_scripts_records($newParts);
    nftp_refuse_private($oldParts);
    nftp_refuse_private($newParts);
    list($oldDir, $oldName) = nq_entry($oldParts);
    list($newDir, $newName) = nq_entry($newParts);
    nq_require_auth($oldDir);
    nq_require_auth($newDir);
    if (substr($oldName, -1) === '*') {
        $stem = substr($oldName, 0, -1);
        $found = null;
        foreach (scandir($oldDir) as $n) {
            if ($n !== '.' && $n !== '..' && strpos($n, $stem) === 0 && !nq_is_private($n)
                && !nftp_is_scripts_record($n)) {
                $found = $n;
                break;
            }
        }
        if ($found === null) {
            nq_error('not found');
        }
        $oldName = $found;
    }
    $old = $oldDir . '/' . $oldName;
    $new = $newDir . '/' . $newName;
    if (!file_exists($old) && !is_link($old)) {
        nq_error('not found');
    }
    if ($old === $new) {
        nq_ok();
    }
    if (nq_is_private($oldName) || nq_is_private($newName) || nq_is_server_config($oldName)) {
        nq_error('invalid name');
    }
    if (is_dir($old) && !is_link($old)) {
        nq_check_folder_name($newName);
    } else {
        nq_check_file_name($newName);
    }
    // Renames into one folder run one at a time (under a lock of the folder
    // itself), since rename() replaces a file of the new name: of two renames
    // onto one name side by side one finds it taken, and no file is lost
    // while both answer OK.
    $lock = @fopen($newDir, 'rb');
    if ($lock === false || !flock($lock, LOCK_EX)) {
        nq_error('cannot rename');
    }
    clearstatcache();
    if (!file_exists($old) && !is_link($old)) {
        nq_error('not found');
    }
    if (file_exists($new) || is_link($new)) {
        nq_error('the new name exists');
    }
    if (!@rename($old, $new)) {
        nq_error('cannot rename');
    }
    flock($lock, LOCK_UN);
    fclose($lock);
    nq_ok();
}

// The stem of a file the scripts keep under a random name (see
// nq_keyed_file) as the program names it: "nh<id>.php", "pas<sum>.php",
// "nmhost.php"; null for any other name.
function nftp_keyed_stem($name)
{
    if ($name === 'nmhost.php' || nq_is_password_file_name($name)
        || (preg_match('/^nh(.+)\.php$/D', $name, $m) && nq_valid_id($m[1]) && $name !== 'nhost.php')) {
        return substr($name, 0, -4);
    }
    return null;
}

function nftp_rmfile()
{
    $parts = nq_parts(nq_arg('arg1'));
    nftp_refuse_scripts_records($parts);
    nftp_refuse_private($parts);
    list($dir, $name) = nq_entry($parts);
    nq_require_auth($dir);
    $stem = nftp_keyed_stem($name);
    if ($stem !== null) {
        if (!nq_keyed_remove($dir, $stem)) {
            nq_error('not found');
        }
        nq_ok();
    }
    $path = $dir . '/' . $name;
    if (!is_link($path) && !file_exists($path)) {
        nq_error('not found');
    }
    if (!is_link($path) && is_dir($path)) {
        nq_error('not a file');
    }
    if (!@unlink($path)) {
        nq_error('cannot delete');
    }
    nq_ok();
}

// Deletes up to $budget entries below $dir, deepest first, never following links.
// In the folder being removed its host files go last, so that the requests that
// finish the job still find them. Returns true when the folder is gone.
function nftp_remove_tree($dir, &$budget, $top)
{
    $names = @scandir($dir);
    if ($names === false) {
        nq_error('cannot list folder');
    }
    $kept = array();
    foreach ($names as $name) {
        if ($name === '.' || $name === '..') {
            continue;
        }
        if ($top && preg_match('/^nh[^\/]*\.php$/i', $name)) {
            $kept[] = $name;
            continue;
        }
        if ($budget <= 0) {
            return false;
        }
        $path = $dir . '/' . $name;
        if (!is_link($path) && is_dir($path)) {
            if (!nftp_remove_tree($path, $budget, false)) {
                return false;
            }
        } else {
            if (!@unlink($path)) {
                nq_error('cannot delete ' . $name);
            }
            $budget--;
        }
    }
    if ($budget <= 0) {
        return false;
    }
    foreach ($kept as $name) {
        if (!@unlink($dir . '/' . $name)) {
            nq_error('cannot delete ' . $name);
        }
    }
    if (!@rmdir($dir)) {
        nq_error('cannot delete folder');
    }
    $budget--;
    return true;
}

function nftp_has_dot_part($parts)
{
    foreach ($parts as $p) {
        if ($p[0] === '.') {
            return true;
        }
    }
    return false;
}

function nftp_rmdir()
{
    $parts = nq_parts(nq_arg('arg1'));
    if (!count($parts)) {
        nq_error('the site folder itself cannot be changed');
    }
    nftp_refuse_private($parts);
    // Hidden names delete nothing: an entry with a dot name or below one (the
    // guess records' folder among them) answers as a missing folder would.
    if (nftp_has_dot_part($parts)) {
        nq_ok();
    }
    // A folder that is not there, at any depth, is removed already.
    $parent = nq_existing(array_slice($parts, 0, -1));
    if ($parent === false || !is_dir($parent)) {
        nq_ok();
    }
    list($dir, $name) = nq_entry($parts);
    $budget = (int)nq_arg('arg2');
    if ($budget < 1 || $budget > 10000) {
        $budget = 500;
    }
    $path = $dir . '/' . $name;
    if (is_link($path)) {
        nq_require_auth($dir);
        if (!@unlink($path)) {
            nq_error('cannot delete');
        }
        nq_ok();
    }
    // A file that is never served answers as a missing folder would, so that
    // its name cannot be probed.
    if (!file_exists($path) || (!is_dir($path) && nq_is_hidden(array($name)))) {
        nq_ok();
    }
    if (!is_dir($path)) {
        nq_error('not a folder');
    }
    nq_require_auth($path);
    nq_ok(nftp_remove_tree($path, $budget, true) ? '' : 'CONTINUE');
}

// Writes the host file of the login of a folder with the code given: named
// "nh<id>.php" in the request, written under its random name (nq_host_file).
function nftp_sendhost()
{
    $parts = nq_parts(nq_arg('arg1'));
    nftp_refuse_scripts_records($parts);
    nftp_refuse_private($parts);
    list($dir, $name) = nq_entry($parts);
    nq_require_auth($dir);
    $code = nq_arg('newCode');
    if ($name !== 'nh' . nq_arg('id') . '.php') {
        nq_error('invalid host file name');
    }
    if ($code === '' || strlen($code) > 256 || preg_match('/[\x00-\x1f\x7f]/', $code)) {
        nq_error('invalid code');
    }
    nq_keyed_write($dir, 'nh' . nq_arg('id'), 'nq_is_host_file_text', nq_host_file_text($code), 0644);
    nq_ok();
}

// Tells the program whether its id and code open the site folder: a host
// file of the folder or of one above it holds the code. The host files
// themselves are never served, so this is how a login is verified. Changes nothing.
function nftp_login()
{
    nq_require_auth(nq_root());
    nq_ok();
}

$commands = array(
    'get' => 'nftp_get', 'getsize' => 'nftp_getsize', 'iswritable' => 'nftp_iswritable',
    'listdir' => 'nftp_listdir', 'mpost' => 'nftp_mpost', 'mkdir' => 'nftp_mkdir',
    'rename' => 'nftp_rename', 'rmfile' => 'nftp_rmfile', 'rmdir' => 'nftp_rmdir',
    'sendhost' => 'nftp_sendhost', 'login' => 'nftp_login');
$cmd = nq_arg('cmd');
if (!isset($commands[$cmd])) {
    nq_error('unknown command');
}
call_user_func($commands[$cmd]);
