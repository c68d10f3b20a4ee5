<?php
// Event script of a live meeting, called through the meeting folder's stub:
// appends one posted event to "<evtdir>/nevents.xml" and answers exactly "OK",
// or "ERROR: ..." ("ERROR: not authorized" when the sender may not post it).
require_once __DIR__ . '/ninclude.php';
// The scripts share one extension, which may not be "php".
require_once __DIR__ . '/nattendance.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

// The largest body an event may have; the program's bodies are a few hundred bytes.
$NPE_MAX_BODY = 1048576;

// Types that any attendee posts (the host posts "UnraiseHand" under the
// attendee's id). Every other type comes from the host or a listed presenter.
$NPE_ATTENDEE_TYPES = array('SendMessage', 'SendAnswer', 'RaiseHand', 'UnraiseHand', 'AddAttendee',
    'RemoveAttendee');

// The meeting's senders from its host script "nmhost.php" in the site folder
// (the host id, then the presenters); null while no meeting runs there.
function npe_meeting_senders()
{
    $file = nq_root() . '/nmhost.php';
    if (!is_file($file) || !nq_inside(realpath($file))) {
        return null;
    }
    $values = nq_read_values($file);
    if ($values === null || !isset($values['hostId']) || $values['hostId'] === '') {
        return null;
    }
    $senders = array($values['hostId']);
    if (isset($values['presenters'])) {
        $senders = array_merge($senders, explode(',', $values['presenters']));
    }
    return $senders;
}

function npe_is_listed($senders, $from)
{
    foreach ($senders as $s) {
        if ($s !== '' && hash_equals($s, $from)) {
            return true;
        }
    }
    return false;
}

// A header value: UTF-8 without control characters, at most 1024 bytes.
function npe_value($key)
{
    $v = nq_arg($key);
    if (strlen($v) > 1024 || !npe_is_utf8($v) || preg_match('/[\x00-\x1f\x7f]/', $v)) {
        nq_error('invalid ' . $key);
    }
    return $v;
}

// True for UTF-8 text (PCRE refuses a subject that is not, in UTF mode).
function npe_is_utf8($text)
{
    return preg_match('//u', $text) === 1;
}

function npe_escape($text)
{
    return htmlspecialchars($text, ENT_XML1 | ENT_QUOTES, 'UTF-8');
}

// The posted body as one element, or '' for an empty body. Refuses a body that
// is not one well-formed element, and any document type declaration.
function npe_body($bytes)
{
    if (trim($bytes) === '') {
        return '';
    }
    if (!npe_is_utf8($bytes) || stripos($bytes, '<!DOCTYPE') !== false) {
        nq_error('invalid event body');
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML($bytes, LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if (!$ok || $doc->doctype !== null || $doc->documentElement === null) {
        nq_error('invalid event body');
    }
    // Written back as UTF-8 text, not as character references, for readers
    // that decode only the five named entities.
    $doc->encoding = 'UTF-8';
    return $doc->saveXML($doc->documentElement);
}

// Appends the event text to the list, creating the list when it is missing.
// One writer at a time; the closing tag is overwritten by the event and a new
// closing tag in one write, so the list never lacks its end, and a failed
// write is undone. Only the tail of the list is read.
function npe_append($file, $eventText)
{
    if (is_link($file) || is_dir($file)) {
        nq_error('the target is a folder or a link');
    }
    $h = @fopen($file, 'c+');
    if ($h === false) {
        nq_error('cannot open the event list');
    }
    if (!flock($h, LOCK_EX)) {
        fclose($h);
        nq_error('cannot lock the event list');
    }
    $stat = fstat($h);
    $size = $stat['size'];
    $close = "</eventlist>\n";
    if ($size === 0) {
        $offset = 0;
        $text = "<eventlist>\n" . $eventText . $close;
        $oldTail = '';
    } else {
        $tailLength = min($size, 256);
        fseek($h, $size - $tailLength);
        $tail = fread($h, $tailLength);
        if (preg_match('/<\/eventlist\s*>\s*$/', $tail, $m, PREG_OFFSET_CAPTURE)) {
            $text = $eventText . $close;
        } elseif (preg_match('/<eventlist\s*\/>\s*$/', $tail, $m, PREG_OFFSET_CAPTURE)) {
            // A list saved without events.
            $text = "<eventlist>\n" . $eventText . $close;
        } else {
            flock($h, LOCK_UN);
            fclose($h);
            nq_error('the event list is damaged');
        }
        $offset = $size - $tailLength + $m[0][1];
        $oldTail = substr($tail, $m[0][1]);
    }
    fseek($h, $offset);
    $written = fwrite($h, $text);
    $ok = $written === strlen($text) && fflush($h) && ftruncate($h, $offset + strlen($text));
    if (!$ok) {
        ftruncate($h, $offset);
        fseek($h, $offset);
        fwrite($h, $oldTail);
        fflush($h);
    }
    flock($h, LOCK_UN);
    fclose($h);
    if (!$ok) {
        nq_error('cannot write the event list');
    }
}

$senders = npe_meeting_senders();
if ($senders === null) {
    nq_error('no meeting is running');
}
$type = nq_arg('type');
if (!preg_match('/^[A-Za-z]{1,64}$/', $type)) {
    nq_error('invalid type');
}
$from = npe_value('from');
if ($from === '' || (!in_array($type, $NPE_ATTENDEE_TYPES, true) && !npe_is_listed($senders, $from))) {
    nq_error('not authorized');
}
$id = nq_arg('id');
if (!preg_match('/^-?[0-9]{1,10}$/', $id)) {
    nq_error('invalid id');
}
$fromName = npe_value('fromName');
$to = npe_value('to');

$evtdir = nq_arg('evtdir');
nq_check_folder_name($evtdir);

$input = fopen('php://input', 'rb');
$bytes = $input === false ? '' : stream_get_contents($input, $NPE_MAX_BODY + 1);
if ($bytes === false || strlen($bytes) > $NPE_MAX_BODY) {
    nq_error('event too large');
}
$body = npe_body($bytes);

$event = "\t<event time=\"" . time() . '" type="' . $type . '" id="' . (int)$id . '"';
$agent = isset($_SERVER['HTTP_USER_AGENT']) && is_string($_SERVER['HTTP_USER_AGENT'])
    ? preg_replace('/[\x00-\x1f\x7f]/', ' ', substr($_SERVER['HTTP_USER_AGENT'], 0, 256)) : '';
if ($agent !== '' && npe_is_utf8($agent)) {
    $event .= ' useragent="' . npe_escape($agent) . '"';
}
$event .= ' from="' . npe_escape($from) . '"';
if ($fromName !== '') {
    $event .= ' fromname="' . npe_escape($fromName) . '"';
}
if ($to !== '') {
    $event .= ' to="' . npe_escape($to) . '"';
}
$event .= $body === '' ? "/>\n" : ">\n\t\t" . $body . "\n\t</event>\n";

// The event folder is one checked name below the site folder: a plain folder
// there is used as it is; a link or a missing folder goes through the checks.
$dir = nq_root() . '/' . $evtdir;
if (is_link($dir) || !is_dir($dir)) {
    list($base, $rest) = nq_locate(array($evtdir));
    $dir = nq_make_folders($base, $rest, null);
}
npe_append($dir . '/nevents.xml', $event);
nat_track($evtdir, $type, $from, $to, (int)$id, $body, npe_is_listed($senders, $from));
nq_ok();
