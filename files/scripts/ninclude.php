<?php
// Shared helpers of the site scripts: the site folder and the paths below it,
// the host-file check of changing commands, names that are never served or created.
// Included by every script; on its own it only refuses a request that carries
// a secret in its query (at the end of this file).

require_once __DIR__ . '/ninclude-guess.php';

// Extensions that a web server may run as code. A name is refused when any of
// its dotted parts is one of these, since some servers honour every part (a.php.txt).
$NQ_SCRIPT_EXTENSIONS = array(
    'php', 'php2', 'php3', 'php4', 'php5', 'php6', 'php7', 'php8', 'phtml', 'pht', 'phps', 'phar',
    'pl', 'pm', 'py', 'pyc', 'cgi', 'fcgi', 'sh', 'bash', 'rb', 'jsp', 'jspx',
    'asp', 'aspx', 'asa', 'ascx', 'ashx', 'asmx', 'cer', 'shtml', 'shtm', 'stm',
    'exe', 'dll', 'com', 'bat', 'cmd');

function nq_text_reply()
{
    if (!headers_sent()) {
        header('Content-Type: text/plain; charset=utf-8');
        header('Cache-Control: no-store');
    }
}

function nq_ok($more = '')
{
    nq_text_reply();
    echo $more === '' ? 'OK' : "OK\n" . $more;
    exit;
}

// Refusals answer "ERROR: ..." with status 200, so that the caller reads the
// reason; get answers with an error status instead (its body would be stored as
// the file): it sets $NQ_ERROR_STATUS, which every refusal of its request then answers with.
$NQ_ERROR_STATUS = 200;

function nq_error($reason, $status = null)
{
    global $NQ_ERROR_STATUS;
    if ($status === null) {
        $status = $NQ_ERROR_STATUS;
    }
    if (!headers_sent()) {
        http_response_code($status);
    }
    nq_text_reply();
    echo 'ERROR: ' . $reason;
    exit;
}

// The names of the secrets a request carries: the room's code, the meeting's
// keys, a meeting password and a new host code. They are taken from form
// fields of a POST body only, which the server's access log does not keep; a
// request that names one in its query is refused (nq_refuse_query_secrets).
// The program's transfer layer moves exactly these names out of every
// address it sends (src/net/RequestSecrets.cpp); the README lists them.
$NQ_SECRET_ARGS = array('code', 'key', 'share', 'keyCode', 'shareKey', 'password', 'newCode');

function nq_arg($key)
{
    global $NQ_SECRET_ARGS;
    if (in_array($key, $NQ_SECRET_ARGS, true)) {
        return isset($_POST[$key]) && is_string($_POST[$key]) ? $_POST[$key] : '';
    }
    // The room's id, a login name, travels beside the code in a form too, and
    // so does a path that names a viewer parameter or password file, which
    // the server's access log would lead an outsider to, or a password
    // meeting's event folder, which only the password should tell.
    if (in_array($key, array('id', 'arg1', 'arg2', 'evtdir', 'dir'), true) && isset($_POST[$key])
        && is_string($_POST[$key])) {
        return $_POST[$key];
    }
    $v = isset($_GET[$key]) ? $_GET[$key] : '';
    return is_string($v) ? $v : '';
}

// A secret in a query has reached the access log already: the request is
// refused whatever it asks, so that no sender comes to rely on that form.
function nq_refuse_query_secrets()
{
    global $NQ_SECRET_ARGS;
    foreach ($NQ_SECRET_ARGS as $name) {
        if (isset($_GET[$name])) {
            nq_error('secrets are taken from the request body only', 400);
        }
    }
}

// The raw body of a request, at most $limit bytes (false when larger). A
// client that sends its secrets as form fields of a multipart body sends the
// request's own body beside them as the field "body".
function nq_request_body($limit)
{
    $type = isset($_SERVER['CONTENT_TYPE']) ? strtolower((string)$_SERVER['CONTENT_TYPE']) : '';
    if (strpos($type, 'multipart/form-data') === 0) {
        $body = isset($_POST['body']) && is_string($_POST['body']) ? $_POST['body'] : '';
        return strlen($body) > $limit ? false : $body;
    }
    $input = fopen('php://input', 'rb');
    $bytes = $input === false ? '' : stream_get_contents($input, $limit + 1);
    return !is_string($bytes) || strlen($bytes) > $limit ? false : $bytes;
}

// The site folder: the folder of the script that the server was asked for
// (the stub of the combined script, or the script itself when called by name).
function nq_root()
{
    static $root = null;
    if ($root === null) {
        $root = realpath(dirname($_SERVER['SCRIPT_FILENAME']));
        if ($root === false) {
            nq_error('site folder not found', 500);
        }
    }
    return $root;
}

function nq_inside($real)
{
    $root = nq_root();
    return is_string($real) && ($real === $root || strpos($real, $root . '/') === 0);
}

// Splits a site-relative path into its parts. Refuses absolute paths, "..",
// backslashes and control characters; "." parts and repeated "/" are dropped.
function nq_parts($path)
{
    if (!is_string($path) || strlen($path) > 4096) {
        nq_error('invalid path');
    }
    if ($path !== '' && $path[0] === '/') {
        nq_error('absolute paths are not allowed');
    }
    if (preg_match('/[\x00-\x1f\x7f\\\\]/', $path) || preg_match('/^[A-Za-z]:/', $path)) {
        nq_error('invalid path');
    }
    $parts = array();
    foreach (explode('/', $path) as $p) {
        if ($p === '' || $p === '.') {
            continue;
        }
        if ($p === '..') {
            nq_error('".." is not allowed');
        }
        $parts[] = $p;
    }
    return $parts;
}

// Real path of an existing entry, refused when it (or a link on its way) leads out of the site.
function nq_existing($parts)
{
    $full = nq_root() . (count($parts) ? '/' . implode('/', $parts) : '');
    if (!file_exists($full)) {
        return false;
    }
    $real = realpath($full);
    if (!nq_inside($real)) {
        nq_error('path leads out of the site folder');
    }
    return $real;
}

// The deepest existing folder on the way to parts (links resolved and checked)
// and the parts below it that do not exist yet.
function nq_locate($parts)
{
    $real = nq_root();
    $i = 0;
    for (; $i < count($parts); $i++) {
        $next = $real . '/' . $parts[$i];
        if (is_link($next) || file_exists($next)) {
            $r = realpath($next);
            if (!nq_inside($r)) {
                nq_error('path leads out of the site folder');
            }
            if (!is_dir($r)) {
                break;
            }
            $real = $r;
        } else {
            break;
        }
    }
    return array($real, array_slice($parts, $i));
}

// The entry itself (not what a link points at): real path of its folder and its name.
function nq_entry($parts)
{
    if (!count($parts)) {
        nq_error('the site folder itself cannot be changed');
    }
    $name = array_pop($parts);
    $dir = nq_existing($parts);
    if ($dir === false || !is_dir($dir)) {
        nq_error('folder not found');
    }
    return array($dir, $name);
}

function nq_lower_name($name)
{
    return strtolower(rtrim($name, " ."));
}

// Host files, the meeting's host script, password files and the host's viewer
// parameter files (they carry the meeting password): never listed or served.
function nq_is_private($name)
{
    $n = nq_lower_name($name);
    return preg_match('/^nh[^\/]*\.php$/', $n) || preg_match('/^nmhost[^\/]*\.php$/', $n)
        || preg_match('/^pas[^\/]*\.(inf|php)$/', $n) || preg_match('/^var[^\/]*\.inf$/', $n)
        || nq_is_server_config($n);
}

// Files through which the web server or PHP could be reconfigured.
function nq_is_server_config($name)
{
    $n = nq_lower_name($name);
    return strpos($n, '.ht') === 0 || $n === '.user.ini' || $n === 'php.ini' || $n === 'web.config';
}

// The extensions under which this site runs its scripts: that of the script the
// server was asked for, that of these scripts themselves and the one the stub
// of the combined script names ($ext). A site may run them as .inc or .php5.
function nq_site_extensions()
{
    global $ext;
    $found = array(
        pathinfo($_SERVER['SCRIPT_FILENAME'], PATHINFO_EXTENSION),
        pathinfo(__FILE__, PATHINFO_EXTENSION));
    if (isset($ext) && is_string($ext)) {
        $found[] = ltrim($ext, '.');
    }
    $out = array();
    foreach ($found as $e) {
        $e = strtolower(trim($e));
        if ($e !== '') {
            $out[] = $e;
        }
    }
    return $out;
}

function nq_has_script_extension($name)
{
    global $NQ_SCRIPT_EXTENSIONS;
    $refused = array_merge($NQ_SCRIPT_EXTENSIONS, nq_site_extensions());
    $pieces = explode('.', nq_lower_name($name));
    array_shift($pieces);
    foreach ($pieces as $p) {
        if (in_array(trim($p), $refused, true)) {
            return true;
        }
    }
    return false;
}

// Names that the file service never serves, lists or confirms: private files,
// scripts (a site folder may hold another application's config.php) and
// names beginning with a dot (.env, .git). A path is hidden when any part is.
function nq_is_hidden($parts)
{
    foreach ($parts as $p) {
        if ($p[0] === '.' || nq_is_private($p)) {
            return true;
        }
    }
    return count($parts) && nq_has_script_extension(end($parts));
}

// ":" names a stream on Windows servers (x.php::$DATA) and ";" ends the name
// for IIS (x.php;.jpg): neither may be part of a created name.
function nq_check_created_name($name)
{
    if ($name === '' || $name === '.' || $name === '..' || strlen($name) > 255
        || preg_match('/[\x00-\x1f\x7f\\\\\/:;]/', $name) || nq_is_server_config($name)) {
        nq_error('invalid name');
    }
}

// A folder may not take a private file's name either: one named as a host
// file, a password file or the meeting's host script would stand beside the
// file it mimics.
function nq_check_folder_name($name)
{
    nq_check_created_name($name);
    if (nq_is_private($name)) {
        nq_error('invalid name');
    }
}

// A file that a script may create: no script extension, no server configuration.
function nq_check_file_name($name)
{
    nq_check_created_name($name);
    if (nq_has_script_extension($name)) {
        nq_error('files with a script extension cannot be created');
    }
}

function nq_valid_id($id)
{
    return is_string($id) && preg_match('/^[A-Za-z0-9_@-][A-Za-z0-9_.@-]{0,63}$/', $id);
}

// What a host file and a password file add after their data: run by a direct
// request, it answers as the web server answers for a file that is not there
// (the page of PHP's built-in server, which names the address asked for,
// under that server, and its 405 for PUT, DELETE and PATCH; Apache's, with
// the server's signature when it shows one, under any other), so that an
// outsider cannot tell a login's host file or a meeting's password file from
// a missing one. The scripts read these files as text and never run them.
// Its one source is nnotfound.txt beside the scripts (its text without the
// final line break), which the program builds in and quorvex-prepare-site reads.
function nq_host_file_trailer()
{
    static $trailer = null;
    if ($trailer === null) {
        $text = @file_get_contents(__DIR__ . '/nnotfound.txt');
        if (!is_string($text) || $text === '') {
            nq_error('the site\'s scripts are incomplete: nnotfound.txt is missing', 500);
        }
        $trailer = rtrim($text, "\n");
    }
    return $trailer;
}

// The text of a host file holding the code.
function nq_host_file_text($code)
{
    return '<?php $code=' . var_export((string)$code, true) . '; ?>' . nq_host_file_trailer();
}

// Files kept per login, password or running meeting carry a random part in
// their names, so that no request can name one and tell from the server's
// answer (its status, its time, its "100 Continue" to "Expect: 100-continue",
// its wait for a body that never comes) whether it exists: a host file
// "nh<id>~<32 hex>.php", a password file "pas<sum>~<32 hex>.php" and the
// meeting's host script "nmhost~<32 hex>.php". The scripts find them by their
// stem ("nh<id>", "pas<sum>", "nmhost": the name without ".php" that earlier
// versions wrote, and the host still may by hand), which no id can stretch
// into another's: ids hold no "~". A file of the earlier name still reads and
// takes a random name at its first use, replacing the one the stem had (it
// was written later); of two with random names (two writers who found none,
// side by side) the newer stays, so that one file per stem remains.
function nq_keyed_name($stem)
{
    return $stem . '~' . bin2hex(random_bytes(16)) . '.php';
}

// The paths of the stem's files with a random part in the folder. A folder
// of such a name (made over FTP) is none of them: taken for one, it would
// count as the newest and the file itself would go.
function nq_keyed_found($dir, $stem)
{
    $pattern = '/^' . preg_quote($stem, '/') . '~[0-9a-f]{32}\.php$/D';
    $found = array();
    foreach (@scandir($dir, SCANDIR_SORT_NONE) ?: array() as $name) {
        if (preg_match($pattern, $name) && !is_dir($dir . '/' . $name)) {
            $found[] = $dir . '/' . $name;
        }
    }
    return $found;
}

// The path of the stem's file in the folder (a real path the caller has
// checked), or null when it has none. A file of the earlier name counts only
// when $valid accepts its text.
function nq_keyed_file($dir, $stem, $valid)
{
    $legacy = $dir . '/' . $stem . '.php';
    $found = nq_keyed_found($dir, $stem);
    if (count($found) <= 1 && !is_link($legacy) && !file_exists($legacy)) {
        return count($found) ? $found[0] : null;
    }
    return nq_keyed_settle($dir, $stem, $valid, null);
}

// Writes the stem's file of the folder whole ($text) under its random name,
// made now when it has none, and returns its path (nq_error when it cannot).
function nq_keyed_write($dir, $stem, $valid, $text, $mode)
{
    return nq_keyed_settle($dir, $stem, $valid, function ($path) use ($dir, $text, $mode) {
        nq_write_file($dir, basename($path), $text, null, $mode);
    });
}

// Removes every file of the stem in the folder; false when there was none.
function nq_keyed_remove($dir, $stem)
{
    $lock = nq_lock_folder($dir);
    $legacy = $dir . '/' . $stem . '.php';
    $gone = false;
    foreach (array_merge(nq_keyed_found($dir, $stem), is_file($legacy) || is_link($legacy) ? array($legacy) : array())
             as $path) {
        $gone = @unlink($path) || $gone;
    }
    nq_unlock_folder($lock);
    return $gone;
}

// Under the folder's lock: the earlier name moves to the stem's random name,
// extra random names go, and $write (when given) writes the file kept or a
// new one. The path of the stem's file, or null.
function nq_keyed_settle($dir, $stem, $valid, $write)
{
    $lock = nq_lock_folder($dir);
    clearstatcache();
    $found = nq_keyed_found($dir, $stem);
    usort($found, function ($a, $b) {
        $age = (int)@filemtime($b) - (int)@filemtime($a);
        return $age !== 0 ? $age : strcmp($a, $b);
    });
    $keep = count($found) ? $found[0] : null;
    $legacy = $dir . '/' . $stem . '.php';
    // A file of the earlier name that is none of the stem's (the host page
    // "nhost.php" for the id "ost") is left alone.
    $earlier = (is_link($legacy) || is_file($legacy)) && $valid(@file_get_contents($legacy, false, null, 0, 65536));
    if ($earlier) {
        $target = $keep !== null ? $keep : $dir . '/' . nq_keyed_name($stem);
        // A folder the server's user may not change keeps the earlier name.
        $keep = @rename($legacy, $target) ? $target : ($keep !== null ? $keep : $legacy);
    }
    foreach (array_slice($found, 1) as $extra) {
        @unlink($extra);
    }
    if ($write !== null) {
        $keep = $keep !== null && $keep !== $legacy ? $keep : $dir . '/' . nq_keyed_name($stem);
        $write($keep);
        if ($earlier && (is_link($legacy) || is_file($legacy))) {
            @unlink($legacy);
        }
    }
    nq_unlock_folder($lock);
    return $keep;
}

// An exclusive lock of the folder itself (no file is made for it), which a
// request may take again while it holds it; null where folders cannot be
// locked (PHP opens folders as files on Linux and the BSDs, not on Windows).
function nq_lock_folder($dir)
{
    global $NQ_FOLDER_LOCKS;
    if (isset($NQ_FOLDER_LOCKS[$dir])) {
        $NQ_FOLDER_LOCKS[$dir][1]++;
        return $dir;
    }
    $h = @fopen($dir, 'rb');
    if ($h === false || !flock($h, LOCK_EX)) {
        return null;
    }
    $NQ_FOLDER_LOCKS[$dir] = array($h, 1);
    return $dir;
}

function nq_unlock_folder($dir)
{
    global $NQ_FOLDER_LOCKS;
    if ($dir === null || !isset($NQ_FOLDER_LOCKS[$dir]) || --$NQ_FOLDER_LOCKS[$dir][1] > 0) {
        return;
    }
    flock($NQ_FOLDER_LOCKS[$dir][0], LOCK_UN);
    fclose($NQ_FOLDER_LOCKS[$dir][0]);
    unset($NQ_FOLDER_LOCKS[$dir]);
}
$NQ_FOLDER_LOCKS = array();

// Gives every file of the folder (a real path) that still has an earlier
// name a random one: host files, password files and the meeting's host script.
function nq_settle_keyed_files($dir)
{
    foreach (@scandir($dir, SCANDIR_SORT_NONE) ?: array() as $name) {
        if ($name === 'nmhost.php') {
            nq_meeting_file($dir);
        } elseif (preg_match('/^pas(-?[0-9]{1,10})\.php$/D', $name, $m)) {
            nq_password_file($dir, $m[1]);
        } elseif (preg_match('/^nh(.+)\.php$/D', $name, $m) && nq_valid_id($m[1])) {
            nq_host_file($dir, $m[1]);
        }
    }
}

// What the earlier name of each kind must hold to be taken as one.
function nq_is_host_file_text($text)
{
    $values = is_string($text) ? nq_parse_values($text) : null;
    return isset($values['code']);
}

function nq_is_meeting_file_text($text)
{
    $values = is_string($text) ? nq_parse_values($text) : null;
    return isset($values['hostId']);
}

function nq_is_password_file_text($text)
{
    return nq_password_file_lines($text) !== null;
}

// The host file of the login in the folder, or null.
function nq_host_file($dir, $id)
{
    return nq_keyed_file($dir, 'nh' . $id, 'nq_is_host_file_text');
}

// The values of a settings script that holds nothing but assignments of quoted
// texts (a host file assigns $code, and may end in the fixed answer above),
// read as text and never run; null when the file has another form.
function nq_read_values($file)
{
    $text = @file_get_contents($file, false, null, 0, 65536);
    return is_string($text) ? nq_parse_values($text) : null;
}

function nq_parse_values($text)
{
    $item = '\$([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\'((?:[^\'\\\\]|\\\\.)*)\'\s*;\s*';
    $trailer = '(?:' . preg_quote(nq_host_file_trailer(), '/') . ')?';
    if (!preg_match('/^\s*<\?php\s+(?:' . $item . ')+\?>' . $trailer . '\s*$/s', $text)) {
        return null;
    }
    preg_match_all('/' . $item . '/s', $text, $m, PREG_SET_ORDER);
    $values = array();
    foreach ($m as $one) {
        $values[$one[1]] = preg_replace('/\\\\([\'\\\\])/', '$1', $one[2]);
    }
    return $values;
}

// A password meeting's password file "pas<sum>.php" as the host's program
// writes it: the lines "dir=", "salt=" and "check=" inside a PHP comment, then
// the host file's fixed answer, so that a direct request prints none of them
// and answers as for a missing file. Earlier versions wrote the lines alone
// to "pas<sum>.inf".
function nq_is_password_file_name($name)
{
    return preg_match('/^pas-?[0-9]{1,10}\.php$/', $name) === 1;
}

// The lines of a password file, or null when the text has another form. Only
// an event folder's name, hexadecimal digits and the fixed parts pass, so
// that a file of this form can never run anything else.
function nq_password_file_lines($text)
{
    $lines = 'dir=evt[A-Za-z0-9_-]{0,61}\nsalt=[0-9a-f]{32}\ncheck=[0-9a-f]{32}\n';
    $trailer = preg_quote(nq_host_file_trailer(), '/');
    if (!is_string($text)
        || !preg_match('/^<\?php \/\*\n(' . $lines . ')\*\/ \?>' . $trailer . '$/D', $text, $m)) {
        return null;
    }
    return rtrim($m[1], "\n");
}

// The namespace of the folder part of meetings given a password before
// folders were random: the name-based UUID (SHA-1) of the password in it.
$NQ_LEGACY_NAMESPACE = '058a6bab4f6c4024a9887c8c356e6a53';

// The name-based UUID (version 5, SHA-1) of the text in the namespace (16
// bytes), in hexadecimal.
function nq_uuid5($namespace, $text)
{
    $hash = substr(sha1($namespace . $text, true), 0, 16);
    $hash[6] = chr((ord($hash[6]) & 0x0F) | 0x50);
    $hash[8] = chr((ord($hash[8]) & 0x3F) | 0x80);
    return bin2hex($hash);
}

// True for an event folder that an earlier version named after the meeting's
// password: "evt", the password's sum, "_" and the UUID of the password.
function nq_is_derived_event_folder($name)
{
    return is_string($name) && preg_match('/^evt-?[0-9]{1,10}_[0-9a-f]{32}$/D', $name) === 1;
}

// The values "dir", "salt" and "check" of a meeting's password file of either
// form ($php: "pas<sum>.php"; else the ".inf" of earlier versions, which
// holds one line "dir=" naming the folder derived from the password: its
// UUID is the check in the fixed namespace); null for any other text.
function nq_password_file_values($text, $php)
{
    global $NQ_LEGACY_NAMESPACE;
    if ($php) {
        $lines = nq_password_file_lines($text);
        if ($lines === null) {
            return null;
        }
        $values = array();
        foreach (explode("\n", $lines) as $line) {
            list($key, $value) = explode('=', $line, 2);
            $values[$key] = $value;
        }
        return $values;
    }
    if (!is_string($text) || !preg_match('/^dir=(evt-?[0-9]{1,10}_([0-9a-f]{32}))$/D', $text, $m)) {
        return null;
    }
    return array('dir' => $m[1], 'salt' => $NQ_LEGACY_NAMESPACE, 'check' => $m[2]);
}

// Moves every event folder of the meeting folder that an earlier version
// named after the meeting's password (which anyone finds by trying passwords)
// to a new random "evt_" name with all that is in it (recording, chat,
// documents), and writes the password file "pas<sum>.php" that leads there in
// the form the host's program writes, removing the ".inf" of earlier versions.
// Without the password the check stays what the old file proved: the UUID of
// the folder's name, in the fixed namespace as salt. With the meeting's
// password ($password, already checked) its file gets a random salt, as the
// program makes it. The event folder of a running meeting stays where its
// attendees were told to look until the meeting ends; a derived folder that
// no password file leads to moves as well, so that its name leads nowhere.
// The work runs under a lock of the meeting folder: of two requests one
// moves, the other then finds the new file. A password file gets the
// permission $mode (see nq_mode), else keeps its own. False when the lock
// cannot be had (nothing changes).
function nq_retire_derived_folders($meeting, $password = null, $mode = null)
{
    $lock = nq_lock_folder($meeting);
    if ($lock === null) {
        return false;
    }
    clearstatcache();
    // A running meeting whose host script names no folder may use any of them.
    $running = nq_meeting_values($meeting);
    $live = $running === null ? null : nq_meeting_event_folder($running);
    $stays = function ($folder) use ($running, $live) {
        return $running !== null && ($live === null || $live === $folder);
    };
    $names = @scandir($meeting) ?: array();
    $sums = array();
    foreach ($names as $name) {
        if (preg_match('/^pas(-?[0-9]{1,10})(~[0-9a-f]{32})?\.(php|inf)$/D', $name, $m)) {
            $sums[$m[1]] = true;
        }
    }
    $kept = array();
    foreach (array_keys($sums) as $sum) {
        $php = nq_password_file($meeting, $sum);
        $inf = $meeting . '/pas' . $sum . '.inf';
        // As the password check reads them: the ".inf" only while no ".php" of its sum is there.
        $values = $php !== null ? nq_password_file_values(nq_read_secret_file($php, 4096), true)
            : nq_password_file_values(nq_read_secret_file($inf, 4096), false);
        if ($values === null || ($php === null && strpos($values['dir'], 'evt' . $sum . '_') !== 0)) {
            continue;
        }
        if (!nq_renew_password_file($meeting, 'pas' . $sum, $values, $stays($values['dir']), $password, $mode)) {
            $kept[] = $values['dir'];
        } elseif (is_file($inf)) {
            @unlink($inf);
        }
    }
    // What no file leads to any more: folders left behind by earlier versions.
    foreach ($names as $name) {
        $path = $meeting . '/' . $name;
        if (nq_is_derived_event_folder($name) && !$stays($name) && !in_array($name, $kept, true)
            && is_dir($path) && !is_link($path)) {
            @rename($path, $meeting . '/evt_' . bin2hex(random_bytes(16)));
        }
    }
    nq_unlock_folder($lock);
    return true;
}

// The password file of the sum in the meeting folder (a real path), or null
// (see nq_keyed_file).
function nq_password_file($meeting, $sum)
{
    return nq_keyed_file($meeting, 'pas' . $sum, 'nq_is_password_file_text');
}

// Writes the password file of the stem $name ("pas<sum>") of the meeting
// folder for the values read from it (or from the ".inf" of its sum) when its
// folder is a derived one, which moves to a random name first, or when the password is given and the
// salt is the fixed namespace; false when the file still leads to the
// derived folder it named (a running meeting's: $live, or one that could not
// move).
function nq_renew_password_file($meeting, $name, $values, $live, $password, $mode)
{
    global $NQ_LEGACY_NAMESPACE;
    $folder = $values['dir'];
    $derived = nq_is_derived_event_folder($folder);
    $proven = $password !== null && hash_equals($values['check'], nq_uuid5(hex2bin($values['salt']), $password));
    if ($derived && $live) {
        return false;
    }
    if (!$derived && !($proven && $values['salt'] === $NQ_LEGACY_NAMESPACE)) {
        return true;
    }
    $fresh = $derived ? 'evt_' . bin2hex(random_bytes(16)) : $folder;
    $old = $meeting . '/' . $folder;
    $moved = false;
    if ($derived && (is_dir($old) || is_link($old) || file_exists($old))) {
        if (is_link($old) || !is_dir($old) || !@rename($old, $meeting . '/' . $fresh)) {
            return false;
        }
        $moved = true;
    }
    $salt = $proven ? bin2hex(random_bytes(16)) : $values['salt'];
    $check = $proven ? nq_uuid5(hex2bin($salt), $password) : $values['check'];
    $file = nq_keyed_file($meeting, $name, 'nq_is_password_file_text');
    $previous = $file !== null ? @fileperms($file) : false;
    $text = "<?php /*\ndir=" . $fresh . "\nsalt=" . $salt . "\ncheck=" . $check . "\n*/ ?>" . nq_host_file_trailer();
    $file = $file !== null ? $file : $meeting . '/' . nq_keyed_name($name);
    if (!nq_replace_file($meeting, basename($file), $text)) {
        if ($moved) {
            @rename($meeting . '/' . $fresh, $old);
        }
        return false;
    }
    nq_apply_mode($file, $mode !== null ? $mode : ($previous !== false ? $previous & 0777 : null));
    return true;
}

// True when the request's id and code match the host file of the login in
// the folder or in a folder above it up to the site folder. Compared in
// constant time; a wrong code counts as a guess of the client (nq_guess).
function nq_authorized($folderReal)
{
    $id = nq_arg('id');
    $code = nq_arg('code');
    if (!nq_valid_id($id) || $code === '' || !nq_inside($folderReal)) {
        return false;
    }
    return nq_guess(function ($only) use ($folderReal, $id, $code) {
        return nq_host_files_match($folderReal, $id, $code, $only);
    }, true, nq_host_file_chain($folderReal, $id));
}

// The host files of the login that a code check from the folder reads: the
// folder's own and those of the folders above it up to the site folder, each
// named by its folder and stem ("<folder>/nh<id>"), whether it exists or not.
function nq_host_file_chain($folderReal, $id)
{
    $files = array();
    for ($dir = $folderReal; ; $dir = dirname($dir)) {
        $files[] = $dir . '/nh' . $id;
        if ($dir === nq_root() || dirname($dir) === $dir) {
            return $files;
        }
    }
}

// The host file (as nq_host_file_chain names it) that holds the code, the
// folder's own or that of one above it up to the site folder, or false;
// every folder on the way is checked alike. With $only (a list of such
// names), only those are read.
function nq_host_files_match($folderReal, $id, $code, $only = null)
{
    $found = false;
    foreach (nq_host_file_chain($folderReal, $id) as $file) {
        if (($only === null || in_array($file, $only, true))
            && nq_host_file_matches(dirname($file), $id, $code) && $found === false) {
            $found = $file;
        }
    }
    return $found;
}

// True when the host file of the login in the folder (nq_host_file) holds the
// code (compared in constant time). The folder must be a real path the caller
// has checked; the file may be a link only to a file inside the site folder. A
// missing login costs the same work as a wrong code, so the time of the
// answer tells neither.
function nq_host_file_matches($dir, $id, $code)
{
    static $dummy = null;
    if ($dummy === null) {
        $dummy = nq_host_file_text(str_repeat('-', 32));
    }
    $file = nq_host_file($dir, $id);
    $exists = $file !== null && is_file($file);
    $file = $exists ? $file : $dir . '/nh' . $id . '.php';
    $real = realpath($exists ? $file : nq_secret_decoy());
    $usable = (nq_inside($real) || $real === $file) && $exists;
    $text = nq_read_secret_file($usable ? $file : null, 65536);
    $values = nq_parse_values($text === false ? $dummy : $text);
    $stored = isset($values['code']) ? $values['code'] : '';
    $same = hash_equals(hash('sha256', $stored), hash('sha256', $code));
    return $text !== false && $stored !== '' && $same;
}

// The room folder of a meeting script: the site folder must be a meeting folder
// "<room>/nmeetings/mt<hex id>". Taken from that fixed layout, never from the
// request; null for any other site folder.
function nq_room_folder()
{
    $root = nq_root();
    if (!preg_match('/^mt[0-9a-f]{1,8}$/', basename($root)) || basename(dirname($root)) !== 'nmeetings') {
        return null;
    }
    return dirname(dirname($root));
}

// True when the request's id and code match the host file of the meeting's
// room (or of the meeting folder, as for changing commands).
function nq_room_authorized()
{
    $id = nq_arg('id');
    $code = nq_arg('code');
    if (!nq_valid_id($id) || $code === '') {
        return false;
    }
    $room = nq_room_folder();
    $roomFile = $room === null ? null : $room . '/nh' . $id;
    $files = nq_host_file_chain(nq_root(), $id);
    return nq_guess(function ($only) use ($room, $roomFile, $id, $code) {
        $inRoom = $room !== null && ($only === null || in_array($roomFile, $only, true))
            && nq_host_file_matches($room, $id, $code);
        $found = nq_host_files_match(nq_root(), $id, $code, $only);
        return $found !== false ? $found : ($inRoom ? $roomFile : false);
    }, true, $roomFile === null ? $files : array_merge($files, array($roomFile)));
}

// Folders of personal data: registrations, attendee state and meeting logs.
// The file service lists and serves them only with the room's id and code,
// and the files in them carry a random part in their names.
function nq_is_private_folder_path($parts)
{
    foreach ($parts as $p) {
        if (in_array(nq_lower_name($p), array('nregistrations', 'nattendees', 'nlogs'), true)) {
            return true;
        }
    }
    return false;
}

// A folder argument of the live meeting scripts: a name nq_check_folder_name
// accepts that is neither a folder of personal data nor hidden, so that no
// request writes into or copies from those.
function nq_check_public_folder_name($name)
{
    nq_check_folder_name($name);
    if ($name[0] === '.' || nq_is_private_folder_path(array($name))) {
        nq_error('invalid name');
    }
}

// The meeting's host script "nmhost~<32 hex>.php" in the folder (a real
// path), or null while no meeting runs there (see nq_keyed_file).
function nq_meeting_file($folder)
{
    return nq_keyed_file($folder, 'nmhost', 'nq_is_meeting_file_text');
}

// The values of the meeting's host script in the folder (the site folder
// when null): hostId, keyCode and optionally presenters and registration.
// Null while no meeting runs there.
function nq_meeting_values($folder = null)
{
    $file = nq_meeting_file($folder === null ? nq_root() : $folder);
    if ($file === null || !is_file($file) || !nq_inside(realpath($file))) {
        return null;
    }
    $values = nq_read_values($file);
    if ($values === null || !isset($values['hostId']) || $values['hostId'] === '') {
        return null;
    }
    return $values;
}

// The event folder that the host registered for the running meeting
// ($eventFolder of its host script), or null when there is none or it is not a
// plain public folder name.
function nq_meeting_event_folder($values)
{
    $name = is_array($values) && isset($values['eventFolder']) ? $values['eventFolder'] : '';
    if ($name === '' || strlen($name) > 255 || strpbrk($name, "/\\:;") !== false || $name[0] === '.'
        || preg_match('/[\x00-\x1f\x7f]/', $name) || nq_is_private_folder_path(array($name))) {
        return null;
    }
    return $name;
}

// The ids that post as the meeting's host: the host id and the presenters.
function nq_meeting_senders($values)
{
    $senders = array($values['hostId']);
    if (isset($values['presenters'])) {
        $senders = array_merge($senders, explode(',', $values['presenters']));
    }
    return $senders;
}

function nq_is_meeting_sender($values, $from)
{
    foreach (nq_meeting_senders($values) as $s) {
        if ($s !== '' && hash_equals($s, $from)) {
            return true;
        }
    }
    return false;
}

// True when the request's "key" is the meeting's key code: the host's secret,
// which his program sends with every request only the host may make.
// Compared in constant time.
function nq_has_host_key($values)
{
    return nq_key_matches(isset($values['keyCode']) ? $values['keyCode'] : '', nq_arg('key'));
}

// True when the request's "share" is the meeting's sharing key, which the
// session file hands to a copy of the program that shares its screen into
// the meeting: it allows screen uploads and the screen-sharing events only.
function nq_has_share_key($values)
{
    return nq_key_matches(isset($values['shareKey']) ? $values['shareKey'] : '', nq_arg('share'));
}

function nq_key_matches($stored, $given)
{
    return $stored !== '' && $given !== '' && hash_equals(hash('sha256', $stored), hash('sha256', $given));
}

// Refuses a request that only the meeting's host may make: the sender must be
// the host or a presenter and the request must carry the meeting's key.
function nq_require_host_key($values, $from)
{
    if (!nq_is_meeting_sender($values, $from) || !nq_has_host_key($values)) {
        nq_error('not authorized');
    }
}

// The networks a client address stands for in per-client counts, finest
// first: an IPv4 address and its /24; an IPv6 address by its /64 (one
// subscriber's: he may use any address in it), its /56 and its /48 (what one
// subscriber may be given), so that a subscriber counts as one client at the
// widest level however many of his networks he uses. An IPv4 address mapped
// into IPv6 counts as that IPv4 address. Text that is no address is taken as
// it is, alone.
function nq_client_networks($address)
{
    $address = (string)$address;
    $bytes = @inet_pton($address);
    if ($bytes !== false && strlen($bytes) === 16 && substr($bytes, 0, 12) === str_repeat("\0", 10) . "\xff\xff") {
        $bytes = substr($bytes, 12);
    }
    if ($bytes === false) {
        return array($address);
    }
    if (strlen($bytes) === 4) {
        return array(inet_ntop($bytes), inet_ntop(substr($bytes, 0, 3) . "\0") . '/24');
    }
    $networks = array();
    foreach (array(64, 56, 48) as $bits) {
        $networks[] = inet_ntop(substr($bytes, 0, $bits / 8) . str_repeat("\0", 16 - $bits / 8)) . '/' . $bits;
    }
    return $networks;
}

// The keys under which the request's client is counted, finest first (see
// nq_client_networks): digests of its networks, so that records keep no
// address. Keys of different levels never coincide.
function nq_client_keys()
{
    $keys = array();
    foreach (nq_client_networks(isset($_SERVER['REMOTE_ADDR']) ? $_SERVER['REMOTE_ADDR'] : '') as $network) {
        $keys[] = substr(hash('sha256', $network), 0, 20);
    }
    return $keys;
}

// The key of the request's client at the finest level: its IPv4 address or
// its IPv6 /64 (rates, guesses).
function nq_client_key()
{
    return nq_client_keys()[0];
}

// A file name with a random part: prefix, 16 hexadecimal digits, suffix.
function nq_random_name($prefix, $suffix)
{
    return $prefix . bin2hex(random_bytes(8)) . $suffix;
}

// Names a web server answers a folder's address with. A folder holding none
// of them is listed by a server that lists folders (Apache's "Options Indexes").
// Debian's Apache answers with the first ones alone (its DirectoryIndex); the
// others (IIS's default.htm, index.shtml of server-side includes) are a host's
// own pages all the same, but Apache lists a folder that holds only them.
$NQ_INDEX_PAGES = array('index.html', 'index.htm', 'index.php', 'index.xhtml', 'index.cgi', 'index.pl');
$NQ_DEFAULT_PAGES = array_merge($NQ_INDEX_PAGES, array('index.shtml', 'default.htm', 'default.html'));

// Gives a real folder an empty default page (named $page) unless it has one,
// and an empty index.html as well where it then holds no page that Apache
// answers with (a page named default.htm, the host's own default.html), so
// that a server that lists folders shows nothing of it. A host's own page is
// never replaced, nor is anything written through a link.
function nq_default_page($dir, $page = 'index.html')
{
    global $NQ_DEFAULT_PAGES, $NQ_INDEX_PAGES;
    if (is_link($dir) || !is_dir($dir)) {
        return;
    }
    $holds = function ($names) use ($dir) {
        foreach ($names as $name) {
            if (file_exists($dir . '/' . $name) || is_link($dir . '/' . $name)) {
                return true;
            }
        }
        return false;
    };
    $write = array();
    if (!$holds(array_merge(array($page), $NQ_DEFAULT_PAGES))) {
        $write[] = $page;
    }
    if (!$holds($NQ_INDEX_PAGES) && !array_intersect($write, $NQ_INDEX_PAGES)) {
        $write[] = 'index.html';
    }
    foreach ($write as $name) {
        if (@file_put_contents($dir . '/' . $name, '') === false) {
            error_log('cannot write the default page of ' . $dir);
        }
    }
}

// A folder of personal data below an existing real folder: created when
// missing, never through a link, with an empty default page. Null when it
// cannot be had.
function nq_private_folder($parent, $name)
{
    $dir = $parent . '/' . $name;
    if (is_link($dir)) {
        return null;
    }
    if (!is_dir($dir) && !@mkdir($dir, 0755) && !is_dir($dir)) {
        return null;
    }
    nq_default_page($dir);
    return $dir;
}

// A value for an XML attribute written by a script: control characters become
// blanks, then the five characters are escaped.
function nq_xml_value($text)
{
    return htmlspecialchars(nq_xml_chars(preg_replace('/[\x00-\x1f\x7f]/', ' ', (string)$text)),
        ENT_XML1 | ENT_QUOTES, 'UTF-8');
}

// The text holding only characters XML allows: broken UTF-8, control
// characters other than tab, line feed and carriage return, and U+FFFE and
// U+FFFF each become U+FFFD. Every value a script writes into an XML file
// passes here; a value that must stay as sent is refused when this changes it.
function nq_xml_chars($text)
{
    $text = (string)$text;
    $forbidden = '/[\x{0}-\x{8}\x{b}\x{c}\x{e}-\x{1f}\x{fffe}\x{ffff}]/u';
    if (preg_match('//u', $text) && !preg_match($forbidden, $text)) {
        return $text;
    }
    $text = htmlspecialchars_decode(htmlspecialchars($text, ENT_NOQUOTES | ENT_SUBSTITUTE, 'UTF-8'), ENT_NOQUOTES);
    return preg_replace($forbidden, "\u{FFFD}", $text);
}

// The UTF-8 text cut to at most $bytes bytes, never inside a character.
function nq_utf8_cut($text, $bytes)
{
    $cut = substr((string)$text, 0, $bytes);
    for ($i = 0; $i < 4 && $cut !== '' && !preg_match('//u', $cut); $i++) {
        $cut = substr($cut, 0, -1);
    }
    return preg_match('//u', $cut) ? $cut : '';
}

// A new hidden name in the folder for a file being written before it is
// renamed into place (or a second name kept for a while): 64 random bits.
function nq_temp_path($dir)
{
    return $dir . '/.nq' . bin2hex(random_bytes(8)) . '.tmp';
}

// Writes text whole or not at all (a temporary file, then renamed); false on
// failure. The text may come in pieces (strings one after the other, as a
// generator gives them), written as they come, so that a large file (a
// meeting's log) is never held in memory whole.
function nq_replace_file($dir, $name, $text)
{
    $target = $dir . '/' . $name;
    if (is_link($target) || is_dir($target)) {
        return false;
    }
    $tmp = nq_temp_path($dir);
    $h = @fopen($tmp, 'xb');
    $ok = $h !== false;
    foreach ($ok ? (is_string($text) ? array($text) : $text) : array() as $piece) {
        if (fwrite($h, $piece) !== strlen($piece)) {
            $ok = false;
            break;
        }
    }
    if ($h !== false && !fclose($h)) {
        $ok = false;
    }
    if (!$ok || !@rename($tmp, $target)) {
        @unlink($tmp);
        return false;
    }
    return true;
}

// Puts the access rules of the version folder (its ".htaccess") into a room or
// meeting folder, so that a web server that honours them serves none of the
// scripts' private files by name. The text is fixed: the host deployed it.
function nq_copy_access_rules($folderReal)
{
    $rules = @file_get_contents(__DIR__ . '/.htaccess');
    if (!is_string($rules) || $rules === '') {
        return;
    }
    $target = $folderReal . '/.htaccess';
    if (!is_link($target) && @file_get_contents($target) !== $rules && !nq_replace_file($folderReal, '.htaccess', $rules)) {
        error_log('cannot write the access rules of ' . $folderReal);
    }
}

function nq_require_auth($folderReal)
{
    if (!nq_authorized($folderReal)) {
        nq_error('not authorized');
    }
}

// Permission text such as "777"; empty means the server's default. Only the
// rwx bits are ever applied.
function nq_mode($text)
{
    if ($text === '') {
        return null;
    }
    if (!preg_match('/^[0-7]{3,4}$/', $text)) {
        nq_error('invalid permission');
    }
    return octdec($text) & 0777;
}

function nq_apply_mode($path, $mode)
{
    if ($mode !== null) {
        @chmod($path, $mode);
    }
}

// Creates the missing folders below an existing one, each with an empty
// default page (the last one's named $page); returns the last folder's real path.
function nq_make_folders($base, $rest, $mode, $page = 'index.html')
{
    foreach ($rest as $i => $name) {
        nq_check_folder_name($name);
        $next = $base . '/' . $name;
        if (!@mkdir($next, 0755)) {
            if (!is_dir($next) || is_link($next)) {
                nq_error('cannot create folder');
            }
        } else {
            nq_apply_mode($next, $mode);
            nq_default_page($next, $i === count($rest) - 1 ? $page : 'index.html');
        }
        $base = $next;
    }
    return $base;
}

// Writes bytes whole or not at all: a temporary file in the same folder, then renamed.
function nq_write_file($dir, $name, $bytes, $uploadedFrom, $mode)
{
    $target = $dir . '/' . $name;
    if (is_link($target) || is_dir($target)) {
        nq_error('the target is a folder or a link');
    }
    $tmp = nq_temp_path($dir);
    $ok = $uploadedFrom !== null ? move_uploaded_file($uploadedFrom, $tmp)
                                 : file_put_contents($tmp, $bytes) === strlen($bytes);
    if (!$ok || !rename($tmp, $target)) {
        @unlink($tmp);
        nq_error('cannot write file');
    }
    nq_apply_mode($target, $mode);
}

nq_refuse_query_secrets();
