<?php
// Upload script of a live meeting: stores one posted block (a screen-sharing movie
// or an audio piece) in a folder below the meeting folder. Replies "OK", or
// "ERROR: ..." ("ERROR: not authorized" when the sender may not upload).
require_once __DIR__ . '/ninclude.php';
// The scripts share one extension, which may not be "php".
require_once __DIR__ . '/nattendance.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

// A sender may upload while the meeting runs: the meeting's host script
// (nq_meeting_file, written when the host starts the meeting, removed at its end)
// of the folder or a folder above it names the host and, optionally, the other
// presenters, and the request must carry the meeting's key. A request with the
// room's id and code is accepted as well. The sharing key is handled apart
// (nup_sharing_upload).
function nup_sender_allowed($folderReal, $from)
{
    if (nq_authorized($folderReal)) {
        return true;
    }
    $dir = $folderReal;
    while (true) {
        if (nq_meeting_file($dir) !== null) {
            $values = nq_meeting_values($dir);
            return $values !== null && nq_is_meeting_sender($values, $from) && nq_has_host_key($values);
        }
        if ($dir === nq_root()) {
            return false;
        }
        $dir = dirname($dir);
    }
}

// True when the request uploads with the sharing key as the presenter the host
// granted: the key moves screen movies into the frame folder of the meeting's
// own event folder, and nothing else.
function nup_sharing_upload($parts, $from)
{
    $evtdir = nq_meeting_event_folder(nq_meeting_values());
    return nq_arg('share') !== '' && $evtdir !== null && $parts === array($evtdir, 'nframes')
        && nat_sharing_allowed($from);
}

// What the sharing key uploads: at most this many bytes of movies within any
// 60 seconds (a shared screen's key movies and changes), and at most this many
// bytes of movies in the frame folder, so that the open session file's key
// cannot fill the site's disk.
$NUP_SHARE_WINDOW = 60;
$NUP_SHARE_WINDOW_BYTES = 50331648;
$NUP_SHARE_FOLDER_BYTES = 268435456;

// Checks a movie of $bytes bytes uploaded with the sharing key into $dir
// against the bounds above and records it; under the attendee state's lock of
// the event folder, which the caller holds. Refuses with an error.
function nup_admit_movie(&$locked, $dir, $bytes, $replaced)
{
    global $NUP_SHARE_WINDOW, $NUP_SHARE_WINDOW_BYTES, $NUP_SHARE_FOLDER_BYTES;
    $now = time();
    $record = nat_read_record($locked, 'movies', 'nmovies_');
    $recent = array();
    $recentBytes = 0;
    foreach (isset($record['recent']) && is_array($record['recent']) ? $record['recent'] : array() as $second) {
        if (is_array($second) && count($second) === 2 && $second[0] > $now - $NUP_SHARE_WINDOW) {
            $recent[] = $second;
            $recentBytes += $second[1];
        }
    }
    if ($recentBytes + $bytes > $NUP_SHARE_WINDOW_BYTES) {
        nq_error('too many movies, try again later');
    }
    $stored = 0;
    foreach (scandir($dir) as $name) {
        if (nup_is_piece($name) && !in_array($name, $replaced, true)) {
            $stored += (int)@filesize($dir . '/' . $name);
        }
    }
    if ($stored + $bytes > $NUP_SHARE_FOLDER_BYTES) {
        nq_error('the frame folder is full');
    }
    $recent[] = array($now, $bytes);
    if (!nat_write_record($locked, 'movies', array('recent' => $recent))) {
        nq_error('cannot write the movie limits');
    }
}

// The older pieces of the folder that an upload named $name deletes: movies
// only for the sharing key.
function nup_older_pieces($dir, $name, $sharing)
{
    $older = array();
    foreach (scandir($dir) as $old) {
        if (nup_is_piece($old) && strcmp($old, $name) < 0 && (!$sharing || substr($old, -4) === '.swf')) {
            $older[] = $old;
        }
    }
    return $older;
}

// The script names the stored piece itself: the time in microseconds, "k" for a
// key movie, "s" for a silent piece, and an extension from the content. Bytes
// that are neither a movie nor audio end in ".bin", which a web server's own
// type table (Debian's /etc/mime.types) serves as application/octet-stream, a
// download: no rule of the site's is needed to keep a browser from taking
// them for a page. Pieces stored before as ".dat" are still recognised.
function nup_piece_name($bytes)
{
    $head = substr($bytes, 0, 3);
    if ($head === 'FWS' || $head === 'CWS' || $head === 'ZWS') {
        $ext = 'swf';
    } elseif ($head === 'ID3' || (strlen($bytes) > 1 && ord($bytes[0]) === 0xFF && (ord($bytes[1]) & 0xE0) === 0xE0)) {
        $ext = 'mp3';
    } else {
        $ext = 'bin';
    }
    $t = explode(' ', microtime());
    $stamp = sprintf('%010d%06d', (int)$t[1], (int)round((float)$t[0] * 1000000) % 1000000);
    return $stamp . (nq_arg('isKeyframe') === '1' ? 'k' : '') . (nq_arg('silent') === '1' ? 's' : '') . '.' . $ext;
}

function nup_is_piece($name)
{
    return preg_match('/^[0-9]{16}k?s?\.(swf|mp3|dat|bin)$/', $name);
}

$parts = nq_parts(nq_arg('dir'));
foreach ($parts as $part) {
    nq_check_public_folder_name($part);
}
list($base, $rest) = nq_locate($parts);
$sharing = nup_sharing_upload($parts, nq_arg('from'));
if (!$sharing && !nup_sender_allowed($base, nq_arg('from'))) {
    nq_error('not authorized');
}
$f = isset($_FILES['userfile']) ? $_FILES['userfile'] : null;
if (!is_array($f) || !isset($f['error']) || is_array($f['error']) || $f['error'] !== UPLOAD_ERR_OK
    || !is_uploaded_file($f['tmp_name'])) {
    nq_error('upload failed');
}
$dir = nq_make_folders($base, $rest, null);
$bytes = file_get_contents($f['tmp_name']);
$name = nup_piece_name($bytes);
if ($sharing && substr($name, -4) !== '.swf') {
    nq_error('not authorized');
}
while (file_exists($dir . '/' . $name)) {
    $name = nup_piece_name($bytes);
}
$older = nq_arg('deleteOld') === '1' ? nup_older_pieces($dir, $name, $sharing) : array();
$locked = null;
if ($sharing) {
    $locked = nat_lock($parts[0]);
    if ($locked === null) {
        nq_error('cannot open the attendee state');
    }
    nup_admit_movie($locked, $dir, strlen($bytes), $older);
}
foreach ($older as $old) {
    @unlink($dir . '/' . $old);
}
nq_write_file($dir, $name, $bytes, null, null);
if ($locked !== null) {
    nat_unlock($locked);
}
nq_ok();
