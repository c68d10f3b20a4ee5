<?php
// Event script of a live meeting, called through the meeting folder's stub:
// appends one posted event to "<evtdir>/nevents.xml" and answers exactly "OK",
// or "ERROR: ..." ("ERROR: not authorized" when the sender may not post it).
require_once __DIR__ . '/ninclude.php';
// The scripts share one extension, which may not be "php".
require_once __DIR__ . '/nattendance.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

// The largest body an event may have; the program's bodies are a few hundred bytes.
$NPE_MAX_BODY = 1048576;

// Bounds of an event folder's list. Keyless posts have shares of their own
// (attendees' posts, and a screen shared with the sharing key), so that the
// host's posts always find room and neither share crowds out the other. The
// attendees' share holds about five times the bytes a large meeting writes
// (see README).
$NPE_MAX_EVENTS = 100000;
$NPE_MAX_LIST_BYTES = 268435456;
$NPE_PUBLIC_EVENTS = 50000;
$NPE_PUBLIC_BYTES = 33554432;
$NPE_SHARE_EVENTS = 10000;
$NPE_SHARE_BYTES = 4194304;
// Each attendee id has a floor of its own in the attendees' share: its first
// posts (a join, a hand, answers, a few chat lines) within these bounds are
// kept for it from its first post on. The floors of the most ids a list
// takes fit the share with room to spare.
$NPE_FLOOR_EVENTS = 8;
$NPE_FLOOR_BYTES = 4096;
// Beyond the floors, one client holds at most this part of what is left of
// the attendees' share, at each level of its networks (nq_client_networks):
// however many addresses of a subscriber or of a /24 flood the list, they
// count as one client at the widest level, and the last part of the share
// stays open to others. Attendee ids: an address holds $NPE_CLIENT_IDS; a
// wider network this part of the places left, and never fewer.
$NPE_FAIR_PART = 32;
// No stored event is shorter: "\t<event time="<10 digits>" type="X" id="0" from="x"/>\n".
$NPE_MIN_EVENT_BYTES = 48;
// What one client address posts within a minute without the host's key, as
// an attendee and with the sharing key (counted apart), and how many attendee
// ids it may hold: an office behind one address shares these.
$NPE_RATE_WINDOW = 60;
$NPE_RATE_EVENTS = 120;
$NPE_RATE_BYTES = 524288;
$NPE_SHARE_RATE_EVENTS = 60;
$NPE_CLIENT_IDS = 32;
$NPE_MAX_SENDERS = 5000;

// Types that any attendee posts (the host posts "UnraiseHand" under the
// attendee's id). Every other type comes from the host or a listed presenter.
$NPE_ATTENDEE_TYPES = array('SendMessage', 'SendAnswer', 'RaiseHand', 'UnraiseHand', 'AddAttendee',
    'RemoveAttendee');
// Types that a copy of the program sharing its screen posts with the sharing key.
$NPE_SHARING_TYPES = array('StartScreenSharing', 'PauseScreenSharing', 'SetView', 'GrantControl',
    'EndScreenSharing');

// The body element of each type that has one. The list is served to browsers,
// so a body keeps only these elements, attributes and texts, in no namespace;
// other types are stored without a body.
$NPE_BODY_OF_TYPE = array(
    'SendMessage' => 'message', 'SendDocument' => 'documentinfo', 'SendSlide' => 'slide', 'SendURL' => 'url',
    'StartAudio' => 'audioinfo', 'AddAttendee' => 'attendeeinfo', 'SendQuestion' => 'question',
    'SendAnswer' => 'answer', 'SendResults' => 'results', 'StartWhiteboard' => 'whiteboard',
    'DeleteWhiteboard' => 'whiteboard', 'DrawShape' => 'lines', 'DrawCircle' => 'circle',
    'MoveSelection' => 'moveSelection', 'DeleteSelection' => 'deleteSelection', 'DrawText' => 'drawText',
    'SetView' => 'setView', 'StartStream' => 'startStream', 'EndStream' => 'endStream', 'PlayMedia' => 'media',
    'PauseMedia' => 'media', 'SetMedia' => 'media', 'GrantControl' => 'serverinfo');
// Each body element: its attributes, its child elements and whether it holds text.
$NPE_STYLE = array('alpha', 'fillColor', 'width', 'color');
$NPE_ELEMENTS = array(
    'message' => array(array(), array(), true),
    'documentinfo' => array(array('filename', 'filesize', 'fileurl', 'inplace'), array(), false),
    'slide' => array(array('slideurl', 'presentationid', 'count', 'title'), array(), false),
    'url' => array(array('inplace'), array(), true),
    'audioinfo' => array(array('webcast'), array(), false),
    'attendeeinfo' => array($NML_CARD, array(), false),
    'question' => array(array('id', 'text', 'correct'), array('choice'), false),
    'choice' => array(array('text'), array(), false),
    'answer' => array(array('questionid', 'choice'), array(), false),
    'results' => array(array('questionid', 'total', 'choice0', 'choice1', 'choice2', 'choice3', 'choice4', 'correct'),
        array(), false),
    'whiteboard' => array(array('index'), array(), false),
    'lines' => array($NPE_STYLE, array('m', 'l'), false),
    'm' => array(array('x', 'y'), array(), false),
    'l' => array(array('x', 'y'), array(), false),
    'circle' => array(array_merge($NPE_STYLE, array('x0', 'y0', 'x1', 'y1')), array(), false),
    'moveSelection' => array(array('selectionX', 'selectionY', 'moveToX', 'moveToY'), array(), false),
    'deleteSelection' => array(array('selectionX', 'selectionY'), array(), false),
    'drawText' => array(array('text', 'color', 'x', 'y'), array(), false),
    'setView' => array(array('scale', 'ox', 'oy'), array(), false),
    'startStream' => array(array('channel', 'streamName', 'streamUrl', 'streamTitle', 'width', 'height',
        'maxWindows'), array(), false),
    'endStream' => array(array('channel'), array(), false),
    'media' => array(array('url', 'time', 'autoSize', 'x', 'y'), array(), false),
    'serverinfo' => array(array('url'), array(), false));

// The most attributes (namespace declarations included) that one element of a
// body may have; the program's elements have at most eight. The parser checks
// each attribute of an element against the others, so that one element of
// tens of thousands would cost seconds for every post.
$NPE_MAX_ATTRIBUTES = 256;

// The most pieces of markup (tags, comments, processing instructions, CDATA
// sections) that a body posted without the host's key may hold: such a body
// is one element of its type holding at most text. The parser makes a node of
// every piece, and a body within the size bound holds a quarter of a million
// of them, which would cost a third of a second for every such post, refused
// or not, and never counted against its address.
$NPE_KEYLESS_MARKUP = 16;

// The pieces of markup of the text (tags, comments, processing instructions,
// CDATA sections) and the most attributes that one tag has, counted without
// parsing (in one pass, by the quoted values between "<" and the tag's end;
// character data, comments and processing instructions are passed over);
// malformed text counts high, never low. Counting stops once the pieces pass
// $mostPieces, so that a body refused for them costs no more than its bound.
function npe_markup($bytes, $mostPieces)
{
    $pieces = 0;
    $most = 0;
    $length = strlen($bytes);
    $at = 0;
    while (($at = strpos($bytes, '<', $at)) !== false && $pieces++ <= $mostPieces) {
        foreach (array('<![CDATA[' => ']]>', '<!--' => '-->', '<?' => '?>') as $open => $close) {
            if (substr_compare($bytes, $open, $at, strlen($open)) === 0) {
                $end = strpos($bytes, $close, $at + strlen($open));
                $at = $end === false ? $length : $end;
                continue 2;
            }
        }
        $count = 0;
        for ($at++; $at < $length; $at = $close + 1) {
            $at += strcspn($bytes, "\"'<>", $at);
            if ($at >= $length || ($bytes[$at] !== '"' && $bytes[$at] !== "'")) {
                break;
            }
            $close = strpos($bytes, $bytes[$at], $at + 1);
            $count++;
            if ($close === false) {
                $at = $length;
                break;
            }
        }
        $most = max($most, $count);
    }
    return array($pieces, $most);
}

// A header value: UTF-8 of characters XML allows, without control characters,
// at most 1024 bytes.
function npe_value($key)
{
    $v = nq_arg($key);
    if (strlen($v) > 1024 || !npe_is_utf8($v) || preg_match('/[\x00-\x1f\x7f]/', $v) || nq_xml_chars($v) !== $v) {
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

// The posted body as one element, or '' for an empty body or a type without
// one. Refuses a body that is not one well-formed element of the type's body
// element, any document type declaration and a body of more than $mostPieces
// pieces of markup; of the element it keeps only what the type defines
// ($NPE_ELEMENTS).
// $public: the element that the list keeps (an attendee card without its
// personal fields), or null when it is the body itself.
function npe_body($bytes, $type, &$public, $mostPieces)
{
    global $NPE_BODY_OF_TYPE, $NAT_CARD_VALUE_BYTES, $NPE_MAX_ATTRIBUTES;
    $public = null;
    if (trim($bytes) === '' || !isset($NPE_BODY_OF_TYPE[$type])) {
        return '';
    }
    if (!npe_is_utf8($bytes) || stripos($bytes, '<!DOCTYPE') !== false) {
        nq_error('invalid event body');
    }
    list($pieces, $attributes) = npe_markup($bytes, $mostPieces);
    if ($pieces > $mostPieces || $attributes > $NPE_MAX_ATTRIBUTES) {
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
    $clean = new DOMDocument('1.0', 'UTF-8');
    $root = npe_clean_element($doc->documentElement, $clean, array($NPE_BODY_OF_TYPE[$type]));
    if ($root === null) {
        nq_error('invalid event body');
    }
    $clean->appendChild($root);
    $body = $clean->saveXML($root);
    if ($type === 'AddAttendee') {
        // The list lies open to anyone who knows the event folder: of a card it
        // keeps the name the viewer shows, cut as the attendee state cuts it;
        // the attendee state keeps the rest.
        foreach (iterator_to_array($root->attributes) as $attribute) {
            if ($attribute->nodeName !== 'fullname') {
                $root->removeAttribute($attribute->nodeName);
            }
        }
        if ($root->hasAttribute('fullname')) {
            $root->setAttribute('fullname', nq_utf8_cut($root->getAttribute('fullname'), $NAT_CARD_VALUE_BYTES));
        }
        $public = $clean->saveXML($root);
    } elseif ($type === 'GrantControl') {
        // The address of a remote-control grant carries the password of the
        // presenter's screen: the list keeps it without, and only the attendee
        // it is granted to reads it whole (ncontrol).
        $root->setAttribute('url', nat_control_public_url($root->getAttribute('url')));
        $public = $clean->saveXML($root);
    }
    return $body;
}

// A copy of the element in the document $into holding only the attributes,
// child elements and text that its kind defines; null when the element is
// not one of $allowed or lies in a namespace.
function npe_clean_element($element, $into, $allowed)
{
    global $NPE_ELEMENTS;
    $name = $element->nodeName;
    if ($element->namespaceURI !== null || !in_array($name, $allowed, true)) {
        return null;
    }
    list($attributes, $children, $text) = $NPE_ELEMENTS[$name];
    $copy = $into->createElement($name);
    foreach ($element->attributes as $attribute) {
        if ($attribute->namespaceURI === null && in_array($attribute->nodeName, $attributes, true)) {
            $copy->setAttribute($attribute->nodeName, $attribute->value);
        }
    }
    foreach ($element->childNodes as $child) {
        if ($child->nodeType === XML_ELEMENT_NODE) {
            $part = npe_clean_element($child, $into, $children);
            if ($part !== null) {
                $copy->appendChild($part);
            }
        } elseif ($text && $child->nodeType === XML_TEXT_NODE) {
            $copy->appendChild($into->createTextNode($child->nodeValue));
        } elseif ($text && $child->nodeType === XML_CDATA_SECTION_NODE) {
            $copy->appendChild($into->createCDATASection($child->nodeValue));
        }
    }
    return $copy;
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


// Checks a post against the number of events of the list (when $counting)
// and, for a keyless post ($kind 'attendee' or 'share'), against the part of
// the list that such posts may fill and the rate of its client address.
// Refuses with an error, or records the post in the limits; an attendee's
// post is then checked against the attendees' share (npe_admit_attendee).
function npe_admit(&$limits, $listFile, $size, $bytes, $kind, $counting)
{
    global $NPE_MAX_EVENTS, $NPE_MIN_EVENT_BYTES, $NPE_RATE_WINDOW, $NPE_RATE_EVENTS, $NPE_RATE_BYTES,
        $NPE_SHARE_RATE_EVENTS;
    $now = time();
    if ($counting) {
        // The list's events were counted at the size 'size'; what was appended
        // since holds at most one event for each shortest event's bytes. The
        // list is counted again only when that bound reaches the bound of the
        // list (or the list was replaced), so that most posts write no count.
        $file = @stat($listFile);
        $inode = $file === false ? 0 : $file['ino'];
        if (!isset($limits['events'], $limits['size'], $limits['inode']) || $limits['size'] > $size
            || $limits['inode'] !== $inode
            || $limits['events'] + intdiv($size - $limits['size'], $NPE_MIN_EVENT_BYTES) >= $NPE_MAX_EVENTS) {
            $limits['events'] = npe_count_events($listFile);
            $limits['size'] = $size;
            $limits['inode'] = $inode;
        }
        if ($limits['events'] + intdiv($size - $limits['size'], $NPE_MIN_EVENT_BYTES) >= $NPE_MAX_EVENTS) {
            nq_error('the event list is full');
        }
    } else {
        unset($limits['events'], $limits['size'], $limits['inode']);
    }
    if ($kind === 'share') {
        npe_admit_sharing($limits, $bytes);
    }
    if ($kind !== 'host') {

        // The address's posts of the window, one entry a second: array(time, events, bytes).
        $bucket = ($kind === 'share' ? 's' : 'a') . nq_client_key();
        $recent = array();
        $recentEvents = 0;
        $recentBytes = 0;
        foreach (isset($limits['rate'][$bucket]) ? $limits['rate'][$bucket] : array() as $second) {
            if (count($second) === 3 && $second[0] > $now - $NPE_RATE_WINDOW) {
                $recent[] = $second;
                $recentEvents += $second[1];
                $recentBytes += $second[2];
            }
        }
        $events = $kind === 'share' ? $NPE_SHARE_RATE_EVENTS : $NPE_RATE_EVENTS;
        if ($recentEvents >= $events || $recentBytes + $bytes > $NPE_RATE_BYTES) {
            nq_error('too many events, try again later');
        }
        $last = count($recent) - 1;
        if ($last >= 0 && $recent[$last][0] === $now) {
            $recent[$last][1]++;
            $recent[$last][2] += $bytes;
        } else {
            $recent[] = array($now, 1, $bytes);
        }
        $limits['rate'][$bucket] = $recent;
    }
    // Addresses quiet for a whole window are forgotten from the rate.
    foreach ($limits['rate'] as $bucket => $posts) {
        if (!count($posts) || end($posts)[0] <= $now - $NPE_RATE_WINDOW) {
            unset($limits['rate'][$bucket]);
        }
    }
}

// Checks a post made with the sharing key against the share of the list
// that such posts may fill. Refuses with an error, or records the post.
function npe_admit_sharing(&$limits, $bytes)
{
    global $NPE_SHARE_EVENTS, $NPE_SHARE_BYTES;
    $shared = isset($limits['shared'][0], $limits['shared'][1]) ? $limits['shared'] : array(0, 0);
    if ($shared[0] >= $NPE_SHARE_EVENTS || $shared[1] + $bytes > $NPE_SHARE_BYTES) {
        nq_error('the event list is full');
    }
    $limits['shared'] = array($shared[0] + 1, $shared[1] + $bytes);
}

// Checks an attendee's post against the attendees' share: a post that fits
// what is left of the sender's floor takes it; any other takes what is left
// of the share beside the floors still kept ($limits['owed']), at most a
// part of it for each network of the client. $senders is what
// nsn_read_senders read for the sender; the floor of an id bound by this post
// ($claimed, see npe_claim_sender) is kept for it if the share has room for it. Refuses with an error, or records the post; true when the
// sender's floor changed.
function npe_admit_attendee(&$limits, &$senders, $claimed, $listFile, $size, $bytes)
{
    global $NPE_PUBLIC_EVENTS, $NPE_PUBLIC_BYTES, $NPE_FAIR_PART, $NPE_FLOOR_EVENTS, $NPE_FLOOR_BYTES;
    if (!isset($limits['public'][0], $limits['public'][1])) {
        // Without a record, the whole list counts as the attendees'.
        $limits['public'] = array(npe_count_events($listFile), $size);
    }
    list($events, $total) = $limits['public'];
    list($owedEvents, $owedBytes) = isset($limits['owed'][0], $limits['owed'][1]) ? $limits['owed'] : array(0, 0);
    if ($events >= $NPE_PUBLIC_EVENTS || $total + $bytes > $NPE_PUBLIC_BYTES) {
        nq_error('the event list is full');
    }
    if ($claimed) {
        if ($events + $owedEvents + $NPE_FLOOR_EVENTS > $NPE_PUBLIC_EVENTS
            || $total + $owedBytes + $NPE_FLOOR_BYTES > $NPE_PUBLIC_BYTES) {
            nq_error('the event list is full');
        }
        $senders['floor'] = array($NPE_FLOOR_EVENTS, $NPE_FLOOR_BYTES);
        $owedEvents += $NPE_FLOOR_EVENTS;
        $owedBytes += $NPE_FLOOR_BYTES;
    }
    $limits['public'] = array($events + 1, $total + $bytes);
    $floor = $senders['floor'];
    if ($floor !== null && $floor[0] > 0 && $bytes <= $floor[1]) {
        $floor = array($floor[0] - 1, $floor[1] - $bytes);
        $owedEvents--;
        $owedBytes -= $bytes;
        if ($floor[0] === 0) {
            // A spent floor keeps no bytes.
            $owedBytes -= $floor[1];
            $floor = null;
        }
        $senders['floor'] = $floor;
        $limits['owed'] = array($owedEvents, $owedBytes);
        return true;
    }
    $leftEvents = $NPE_PUBLIC_EVENTS - $events - $owedEvents;
    $leftBytes = $NPE_PUBLIC_BYTES - $total - $owedBytes;
    if ($leftEvents < 1 || $bytes > $leftBytes) {
        nq_error('the event list is full');
    }
    foreach (nq_client_keys() as $client) {
        $held = isset($limits['held'][$client][0], $limits['held'][$client][1]) ? $limits['held'][$client] : array(0, 0);
        if (($held[0] + 1) * $NPE_FAIR_PART > $leftEvents || ($held[1] + $bytes) * $NPE_FAIR_PART > $leftBytes) {
            nq_error('too many events from this address');
        }
        $limits['held'][$client] = array($held[0] + 1, $held[1] + $bytes);
    }
    $limits['owed'] = array($owedEvents, $owedBytes);
    return false;
}

// Binds an attendee id to the client that first posts under it: an attendee
// speaks only for himself. A client address holds a bounded number of ids,
// each wider network of it a part of the places left, and the folder a
// bounded number in all. $senders is what nsn_read_senders read for the id
// and the client's networks; true when the id is bound by this post.
function npe_claim_sender(&$senders, $from)
{
    global $NPE_CLIENT_IDS, $NPE_MAX_SENDERS, $NPE_FAIR_PART;
    $agent = isset($_SERVER['HTTP_USER_AGENT']) && is_string($_SERVER['HTTP_USER_AGENT'])
        ? $_SERVER['HTTP_USER_AGENT'] : '';
    $client = nsn_client_key((string)$_SERVER['REMOTE_ADDR'], $agent);
    if ($senders['owner'] !== null) {
        if (!hash_equals((string)$senders['owner'], $client)) {
            nq_error('not authorized');
        }
        return false;
    }
    $left = $NPE_MAX_SENDERS - $senders['count'];
    if ($left <= 0) {
        nq_error('too many attendees');
    }
    $level = 0;
    foreach ($senders['ids'] as $network => $held) {
        $most = $level++ === 0 ? $NPE_CLIENT_IDS : max($NPE_CLIENT_IDS, intdiv($left, $NPE_FAIR_PART));
        if ($held >= $most) {
            nq_error('too many attendees from this address');
        }
        $senders['ids'][$network] = $held + 1;
    }
    $senders['owner'] = $client;
    $senders['count']++;
    return true;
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
// and every type that is not an attendee's, need the meeting's key, or the
// sharing key for the screen-sharing events.
$keyed = $sharing || nq_is_meeting_sender($meeting, $from) || !in_array($type, $NPE_ATTENDEE_TYPES, true)
    || nq_arg('key') !== '' || nq_arg('share') !== '';
$kind = 'attendee';
if ($keyed) {
    if (nq_has_host_key($meeting)) {
        $kind = 'host';
    } elseif ($sharing) {
        $kind = 'share';
    } else {
        nq_error('not authorized');
    }
}
$id = nq_arg('id');
if (!preg_match('/^-?[0-9]{1,10}$/', $id)) {
    nq_error('invalid id');
}
$fromName = npe_value('fromName');
$to = npe_value('to');

$bytes = nq_request_body($NPE_MAX_BODY);
if ($bytes === false) {
    nq_error('event too large');
}
$body = npe_body($bytes, $type, $publicBody, $kind === 'host' ? PHP_INT_MAX : $NPE_KEYLESS_MARKUP);

// The client's user agent stays in the attendee state: with the address it
// binds an attendee to his id.
$event = "\t<event time=\"" . time() . '" type="' . $type . '" id="' . (int)$id . '"';
$event .= ' from="' . npe_escape($from) . '"';
if ($fromName !== '') {
    $event .= ' fromname="' . npe_escape($fromName) . '"';
}
if ($to !== '') {
    $event .= ' to="' . npe_escape($to) . '"';
}
$stored = $publicBody !== null ? $publicBody : $body;
$event .= $stored === '' ? "/>\n" : ">\n\t\t" . $stored . "\n\t</event>\n";

// The event folder is one checked name below the site folder. Only the host
// starts an event list: other posts go into the running meeting's own event
// folder (any plain folder holding a list when the host script names none).
$dir = nq_root() . '/' . $evtdir;
if ($kind !== 'host') {
    $own = nq_meeting_event_folder($meeting);
    if (($own !== null && $evtdir !== $own)
        || is_link($dir) || !is_file($dir . '/nevents.xml') || is_link($dir . '/nevents.xml')) {
        nq_error('no meeting is running');
    }
} elseif (is_link($dir) || !is_dir($dir)) {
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
if ($counting || $kind !== 'host') {
    $limits = nsn_read_limits($state, nq_client_keys());
    $limitsRead = $limits;
    npe_admit($limits, $list, $size, strlen($event), $kind, $counting);
}
$senders = null;
if ($kind === 'attendee') {
    $senders = nsn_read_senders($state, $from, nq_client_keys());
    if ($senders['owner'] === null && !nat_has_room($state, $from)) {
        nq_error('too many attendees');
    }
    $claimed = npe_claim_sender($senders, $from);
    if (!npe_admit_attendee($limits, $senders, $claimed, $list, $size, strlen($event)) && !$claimed) {
        $senders = null;
    }
    // An answer counts once per attendee: only one who joined the meeting answers.
    if ($type === 'SendAnswer' && nat_present_attendee($state, $from) === null) {
        nq_error('not authorized');
    }
}
npe_append($list, $event);
// The host's posts to a counted list write the limits only when it was counted.
if ($limits !== null && $limits !== $limitsRead && !nsn_write_limits($state, $limits)) {
    error_log('npostevent: cannot write the limits of ' . $evtdir);
}
if ($senders !== null) {
    nsn_write_senders($state, $from, $senders);
}
// The granted presenter's posts carry the meeting's authority as far as they
// reach: his remote-control grant goes to the attendee it names.
nat_track($state, $evtdir, $type, $from, $to, (int)$id, $body, $kind !== 'attendee');
nat_unlock($state);
nq_ok();
