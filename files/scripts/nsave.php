<?php
// Makes the recording of a meeting that the host is ending, called through the
// meeting folder's stub: copies the event list and the media of the event
// folder into the same event folder of a fresh recording beside the meeting,
// joining the audio pieces into one "naudio.mp3". Answers exactly "OK".
require_once __DIR__ . '/ninclude.php';

// True when the meeting folder holds a recording's "nmeeting.xml".
function nsv_is_recording($folder)
{
    $file = $folder . '/nmeeting.xml';
    if (!is_file($file) || is_link($file)) {
        return false;
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML((string)file_get_contents($file, false, null, 0, 1048576), LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if (!$ok) {
        return false;
    }
    foreach ($doc->getElementsByTagName('meeting') as $meeting) {
        $status = $meeting->getAttribute('status');
        return $status === 'recorded' || $status === 'archive';
    }
    return false;
}

// Copies the files and folders below $from into $to (created, with a default
// page), never following a link and leaving out hidden names and the folders
// of personal data (the attendees' state); the audio pieces are collected instead.
function nsv_copy_tree($from, $to, &$pieces)
{
    if (!is_dir($to) && !@mkdir($to, 0755) && !is_dir($to)) {
        nq_error('cannot create folder');
    }
    foreach (scandir($from) as $name) {
        if ($name === '.' || $name === '..' || $name[0] === '.' || nq_is_private($name)) {
            continue;
        }
        $source = $from . '/' . $name;
        if (is_link($source) || (is_dir($source) && nq_is_private_folder_path(array($name)))) {
            continue;
        }
        if (is_dir($source)) {
            nsv_copy_tree($source, $to . '/' . $name, $pieces);
        } elseif (is_file($source)) {
            if (strtolower(pathinfo($name, PATHINFO_EXTENSION)) === 'mp3') {
                $pieces[$name . "\0" . $source] = $source;
            } elseif (!@copy($source, $to . '/' . $name)) {
                nq_error('cannot copy ' . $name);
            }
        }
    }
    nq_default_page($to);
}

$evtdir = nq_arg('evtdir');
$from = nq_arg('from');
$to = nq_arg('to');

$values = nq_meeting_values();
if ($values === null) {
    nq_error('no meeting is running');
}
if ($from === '' || !hash_equals($values['hostId'], $from) || !nq_has_host_key($values)) {
    nq_error('not authorized');
}
if ($evtdir === '' || strlen($evtdir) > 255 || preg_match('/[\x00-\x1f\x7f\/\\\\:;]/', $evtdir)
    || $evtdir === '.' || $evtdir === '..' || $evtdir[0] === '.' || nq_is_private_folder_path(array($evtdir))) {
    nq_error('invalid event folder');
}
$meeting = nq_root();
if (!preg_match('/^mt[0-9a-f]{1,8}$/', $to) || $to === basename($meeting)
    || basename(dirname($meeting)) !== 'nmeetings') {
    nq_error('invalid recording folder');
}
$target = dirname($meeting) . '/' . $to;
// The recording lies beside the meeting, outside its site folder: it must be
// that very folder, not a link leading elsewhere.
if (is_link($target) || !is_dir($target) || realpath($target) !== dirname($meeting) . '/' . $to
    || !nsv_is_recording($target)) {
    nq_error('recording not found');
}
$source = $meeting . '/' . $evtdir;
if (is_link($source) || !is_dir($source)) {
    nq_error('event folder not found');
}
$copy = $target . '/' . $evtdir;
if (file_exists($copy . '/nevents.xml') || is_link($copy)) {
    nq_error('the recording is not empty');
}

// The list is read under the event script's lock, so that no half-written event is copied.
$pieces = array();
$lock = @fopen($source . '/nevents.xml', 'rb');
if ($lock !== false) {
    flock($lock, LOCK_SH);
}
nsv_copy_tree($source, $copy, $pieces);
if ($lock !== false) {
    flock($lock, LOCK_UN);
    fclose($lock);
}

// Audio pieces are named by their time: name order is recording order.
if (count($pieces)) {
    ksort($pieces, SORT_STRING);
    $tmp = nq_temp_path($copy);
    $out = @fopen($tmp, 'wb');
    if ($out === false) {
        nq_error('cannot write audio');
    }
    foreach ($pieces as $piece) {
        $in = @fopen($piece, 'rb');
        if ($in === false || stream_copy_to_stream($in, $out) === false) {
            fclose($out);
            @unlink($tmp);
            nq_error('cannot write audio');
        }
        fclose($in);
    }
    fclose($out);
    if (!@rename($tmp, $copy . '/naudio.mp3')) {
        @unlink($tmp);
        nq_error('cannot write audio');
    }
}
nq_text_reply();
echo 'OK';
