<?php
// Poll script of a live meeting, called through the meeting folder's stub:
// counts the answers to the meeting's latest question in "<evtdir>/nevents.xml"
// and answers "total=<n>&a=<n>&b=<n>&c=<n>&d=<n>&e=<n>", or "ERROR: ...".
require_once __DIR__ . '/ninclude.php';
require_once __DIR__ . '/nattendance.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

// A poll's counting state: the latest question (its id and number of choices),
// whether it has ended, and each sender's last answer to it.
function ngp_fresh()
{
    return array('question' => null, 'choices' => 0, 'ended' => false, 'last' => array());
}

// Parses a text of whole "event" elements (wrapped in one root); null when it is not well-formed.
function ngp_events($xml)
{
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML($xml, LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if (!$ok || $doc->doctype !== null || $doc->documentElement === null) {
        return null;
    }
    $events = array();
    foreach ($doc->documentElement->childNodes as $node) {
        if ($node instanceof DOMElement && $node->tagName === 'event') {
            $events[] = $node;
        }
    }
    return $events;
}

// Counts the events in list order: a SendQuestion starts a new count, an
// EndQuestion ends it; one answer per sender, his last one; answers to
// another question or outside its choices are not counted.
function ngp_apply(&$poll, $events)
{
    foreach ($events as $event) {
        $type = $event->getAttribute('type');
        if ($type === 'SendQuestion') {
            $poll = ngp_fresh();
            $question = $event->getElementsByTagName('question')->item(0);
            if ($question !== null) {
                $poll['question'] = $question->getAttribute('id');
                $poll['choices'] = min(5, $question->getElementsByTagName('choice')->length);
            }
        } elseif ($type === 'EndQuestion') {
            $poll['ended'] = true;
        } elseif ($type === 'SendAnswer' && $poll['question'] !== null && !$poll['ended']) {
            $answer = $event->getElementsByTagName('answer')->item(0);
            $from = $event->getAttribute('from');
            if ($answer === null || $from === '' || $answer->getAttribute('questionid') !== $poll['question']) {
                continue;
            }
            $choice = $answer->getAttribute('choice');
            if (preg_match('/^[0-9]$/', $choice) && (int)$choice < $poll['choices']) {
                $poll['last'][$from] = (int)$choice;
            }
        }
    }
}

// Brings the counting state up to the end of the list, reading only what was
// appended since the state's offset (the list grows only at its end, where
// the event script overwrites the closing tag); the whole list when it was
// replaced or the state is missing.
function ngp_update(&$cache, $h)
{
    $stat = fstat($h);
    $fresh = !isset($cache['inode']) || $cache['inode'] !== $stat['ino'] || $cache['offset'] > $stat['size'];
    if (!$fresh) {
        fseek($h, $cache['offset']);
        $tail = stream_get_contents($h);
        $end = strrpos($tail, '</eventlist');
        $events = $end === false ? null : ngp_events('<events>' . substr($tail, 0, $end) . '</events>');
        if ($events !== null) {
            ngp_apply($cache['poll'], $events);
            $cache['offset'] += $end;
            return;
        }
    }
    rewind($h);
    $text = stream_get_contents($h);
    $cache = array('inode' => $stat['ino'], 'offset' => 0, 'poll' => ngp_fresh());
    if (trim((string)$text) === '') {
        return;
    }
    $events = ngp_events($text);
    if ($events === null) {
        nq_error('the event list is damaged');
    }
    ngp_apply($cache['poll'], $events);
    $end = strrpos($text, '</eventlist');
    $cache['offset'] = $end === false ? 0 : $end;
    if ($end === false) {
        $cache['inode'] = -1;  // an empty "<eventlist/>": read whole again next time
    }
}

$values = nq_meeting_values();
if ($values === null) {
    nq_error('no meeting is running');
}
if (!nq_has_host_key($values)) {
    nq_error('not authorized');
}
$evtdir = nq_arg('evtdir');
nq_check_public_folder_name($evtdir);
$dir = nq_existing(array($evtdir));
$poll = ngp_fresh();
if ($dir !== false) {
    if (!is_dir($dir)) {
        nq_error('invalid name');
    }
    $file = $dir . '/nevents.xml';
    if (is_file($file)) {
        if (!nq_inside(realpath($file))) {
            nq_error('path leads out of the site folder');
        }
        // The counts so far are kept in the attendee state's folder (the poll
        // answers the host only); a lost or stale copy only costs a longer read.
        $folder = nat_folder($evtdir, true);
        $found = $folder === null ? array() : glob($folder . '/npolls_*.json');
        $cache = $found ? json_decode((string)@file_get_contents($found[0]), true) : null;
        if (!is_array($cache) || !isset($cache['poll'], $cache['offset']) || !is_array($cache['poll'])) {
            $cache = array();
        }
        // The event script appends under an exclusive lock: read whole events.
        $h = @fopen($file, 'rb');
        if ($h === false || !flock($h, LOCK_SH)) {
            nq_error('cannot read the event list');
        }
        ngp_update($cache, $h);
        flock($h, LOCK_UN);
        fclose($h);
        if ($folder !== null) {
            $name = $found ? basename($found[0]) : nq_random_name('npolls_', '.json');
            nq_replace_file($folder, $name, json_encode($cache, JSON_INVALID_UTF8_SUBSTITUTE));
        }
        $poll = $cache['poll'];
    }
}
$c = array(0, 0, 0, 0, 0);
foreach ($poll['last'] as $choice) {
    $c[$choice]++;
}
nq_text_reply();
echo 'total=' . array_sum($c) . '&a=' . $c[0] . '&b=' . $c[1] . '&c=' . $c[2] . '&d=' . $c[3] . '&e=' . $c[4];
