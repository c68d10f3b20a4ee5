<?php
// Event script of a live meeting, called through the meeting folder's stub:
// appends one posted event to "<evtdir>/nevents.xml" and answers exactly "OK",
// or "ERROR: ..." ("ERROR: not authorized" when the sender may not post it).
require_once __DIR__ . '/ninclude.php';
// The scripts share one extension, which may not be "php".
require_once __DIR__ . '/nattendance.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

// The largest body an event may have; the program's bodies are a few hundred bytes.
$NPE_MAX_BODY = 1048576;

// Bounds of an event folder's list, and of what one sender other than the
// host posts within a minute (the host's program sends its key and is not
// rate-limited).
$NPE_MAX_EVENTS = 100000;
$NPE_MAX_LIST_BYTES = 268435456;
// No stored event is shorter: "\t<event time="<10 digits>" type="X" id="0" from="x"/>\n".
$NPE_MIN_EVENT_BYTES = 48;
$NPE_RATE_WINDOW = 60;
$NPE_RATE_EVENTS = 60;
$NPE_RATE_BYTES = 262144;

// Types that any attendee posts (the host posts "UnraiseHand" under the
// attendee's id). Every other type comes from the host or a listed presenter.
$NPE_ATTENDEE_TYPES = array('SendMessage', 'SendAnswer', 'RaiseHand', 'UnraiseHand', 'AddAttendee',
    'RemoveAttendee');
// Types that a copy of the program sharing its screen posts with the sharing key.
$NPE_SHARING_TYPES = array('StartScreenSharing', 'PauseScreenSharing', 'SetView', 'GrantControl',
    'EndScreenSharing');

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
// $public: the element that the list keeps (an attendee card without its
// personal fields), or null when it is the body itself.
function npe_body($bytes, $type, &$public)
{
    $public = null;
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
    $body = $doc->saveXML($doc->documentElement);
    if ($type === 'AddAttendee') {
        // The list lies open to anyone who knows the event folder: of a card it
        // keeps the name the viewer shows; the attendee state keeps the rest.
        foreach ($doc->getElementsByTagName('attendeeinfo') as $card) {
            foreach (iterator_to_array($card->attributes) as $attribute) {
                if ($attribute->nodeName !== 'fullname') {
                    $card->removeAttribute($attribute->nodeName);
                }
            }
        }
        $public = $doc->saveXML($doc->documentElement);
    } elseif ($type === 'GrantControl') {
        // The address of a remote-control grant carries the password of the
        // presenter's screen: the list keeps it without, and only the attendee
        // it is granted to reads it whole (ncontrol).
        foreach ($doc->getElementsByTagName('serverinfo') as $info) {
            $info->setAttribute('url', nat_control_public_url($info->getAttribute('url')));
        }
        $public = $doc->saveXML($doc->documentElement);
    }
    return $body;
}

// The number of events in a list, read piece by piece (a list may be large).
function npe_count_events($file)
{
    $h = is_file($file) ? @fopen($file, 'rb') : false;
    if ($h === false) {
        return 0;
    }
    $count = 0;
    $carry = '';
    while (!feof($h)) {
        $piece = $carry . (string)fread($h, 1048576);
        $count += substr_count($piece, '<event ');
        // A tag cut at the end of a piece is counted with the next one.
        $carry = substr($piece, -6);
        $count -= substr_count($carry, '<event ');
    }
    fclose($h);
    return $count;
}

// The client a post comes from, as the limits record it.
function npe_client()
{
    $agent = isset($_SERVER['HTTP_USER_AGENT']) && is_string($_SERVER['HTTP_USER_AGENT'])
        ? $_SERVER['HTTP_USER_AGENT'] : '';
    return hash('sha256', (string)$_SERVER['REMOTE_ADDR'] . "\n" . $agent);
}

// Checks a post against the number of events of the list (when $counting)
// and, for a sender without the host's key, against his rate and the client
// that first posted under his id: an attendee speaks only for himself.
// Refuses with an error, or records the post in the limits.
function npe_admit(&$limits, $listFile, $size, $from, $bytes, $isHost, $counting)
{
    global $NPE_MAX_EVENTS, $NPE_RATE_WINDOW, $NPE_RATE_EVENTS, $NPE_RATE_BYTES;
    $now = time();
    if ($counting) {
        if (!isset($limits['events'], $limits['size']) || $limits['size'] !== $size) {
            // A list not counted at this size (grown below the bound, or written by another): counted once.
            $limits['events'] = npe_count_events($listFile);
        }
        if ($limits['events'] >= $NPE_MAX_EVENTS) {
            nq_error('the event list is full');
        }
        $limits['events']++;
    } else {
        unset($limits['events'], $limits['size']);
    }
    if (!$isHost) {
        $client = npe_client();
        if (isset($limits['owners'][$from]) && !hash_equals($limits['owners'][$from], $client)) {
            nq_error('not authorized');
        }
        $recent = array();
        $recentBytes = 0;
        foreach (isset($limits['rate'][$from]) ? $limits['rate'][$from] : array() as $post) {
            if ($post[0] > $now - $NPE_RATE_WINDOW) {
                $recent[] = $post;
                $recentBytes += $post[1];
            }
        }
        if (count($recent) >= $NPE_RATE_EVENTS || $recentBytes + $bytes > $NPE_RATE_BYTES) {
            nq_error('too many events, try again later');
        }
        $recent[] = array($now, $bytes);
        $limits['rate'][$from] = $recent;
        $limits['owners'][$from] = $client;
    }
    // Senders quiet for a whole window are forgotten from the rate.
    foreach ($limits['rate'] as $sender => $posts) {
        if (!count($posts) || end($posts)[0] <= $now - $NPE_RATE_WINDOW) {
            unset($limits['rate'][$sender]);
        }
    }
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

$meeting = nq_meeting_values();
if ($meeting === null) {
    nq_error('no meeting is running');
}
$type = nq_arg('type');
if (!preg_match('/^[A-Za-z]{1,64}$/', $type)) {
    nq_error('invalid type');
}
$from = npe_value('from');
$evtdir = nq_arg('evtdir');
nq_check_public_folder_name($evtdir);
// The sharing key posts the screen-sharing types into the meeting's own event
// folder, and only for the presenter the host granted (see nat_sharing_allowed).
$sharing = in_array($type, $NPE_SHARING_TYPES, true) && nq_arg('share') !== ''
    && $evtdir === nq_meeting_event_folder($meeting) && nat_sharing_allowed($from);
if (!$sharing
    && ($from === '' || (!in_array($type, $NPE_ATTENDEE_TYPES, true) && !nq_is_meeting_sender($meeting, $from)))) {
    nq_error('not authorized');
}
// The host's (and a presenter's) id alone authorises nothing: posts under it,
// and every type that is not an attendee's, need the meeting's key.
$isHost = $sharing || nq_is_meeting_sender($meeting, $from) || !in_array($type, $NPE_ATTENDEE_TYPES, true)
    || nq_arg('key') !== '' || nq_arg('share') !== '';
if ($isHost && !$sharing && !nq_has_host_key($meeting)) {
    nq_error('not authorized');
}
$id = nq_arg('id');
if (!preg_match('/^-?[0-9]{1,10}$/', $id)) {
    nq_error('invalid id');
}
$fromName = npe_value('fromName');
$to = npe_value('to');

$input = fopen('php://input', 'rb');
$bytes = $input === false ? '' : stream_get_contents($input, $NPE_MAX_BODY + 1);
if ($bytes === false || strlen($bytes) > $NPE_MAX_BODY) {
    nq_error('event too large');
}
$body = npe_body($bytes, $type, $publicBody);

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
$stored = $publicBody !== null ? $publicBody : $body;
$event .= $stored === '' ? "/>\n" : ">\n\t\t" . $stored . "\n\t</event>\n";

// The event folder is one checked name below the site folder: a plain folder
// there is used as it is; a link or a missing folder goes through the checks.
$dir = nq_root() . '/' . $evtdir;
if (is_link($dir) || !is_dir($dir)) {
    list($base, $rest) = nq_locate(array($evtdir));
    $dir = nq_make_folders($base, $rest, null);
}
// One post at a time per event folder: its limits, the list and the attendee
// state change together.
$state = nat_lock($evtdir);
if ($state === null) {
    nq_error('cannot open the attendee state');
}
$list = $dir . '/nevents.xml';
$size = is_file($list) ? filesize($list) : 0;
if ($size + strlen($event) > $NPE_MAX_LIST_BYTES) {
    nq_error('the event list is full');
}
// A list smaller than the bound's number of the shortest events cannot hold
// too many: it is counted only beyond that size, and the host's posts to it
// need no limits at all.
$counting = $size + strlen($event) > $NPE_MAX_EVENTS * $NPE_MIN_EVENT_BYTES;
$limits = null;
if ($counting || !$isHost) {
    $limits = nat_read_limits($state);
    npe_admit($limits, $list, $size, $from, strlen($event), $isHost, $counting);
}
npe_append($list, $event);
if ($limits !== null) {
    if ($counting) {
        clearstatcache(true, $list);
        $limits['size'] = filesize($list);
    }
    if (!nat_write_limits($state, $limits)) {
        error_log('npostevent: cannot write the limits of ' . $evtdir);
    }
}
nat_track($state, $evtdir, $type, $from, $to, (int)$id, $body, $isHost);
nat_unlock($state);
nq_ok();
