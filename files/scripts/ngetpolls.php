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

// Reads list text piece by piece with a streaming parser, so that a list of
// any size costs a piece of memory: each "event" element below the root is
// reduced to what the count needs (its type and sender, the first question
// with its number of choices, the first answer) and applied in list order.
function ngp_parser(&$poll)
{
    $parser = xml_parser_create('UTF-8');
    xml_parser_set_option($parser, XML_OPTION_CASE_FOLDING, 0);
    $depth = 0;
    $event = null;
    $inQuestion = 0;
    xml_set_element_handler($parser,
        function ($p, $name, $attributes) use (&$depth, &$event, &$inQuestion) {
            $depth++;
            if ($depth === 2 && $name === 'event') {
                $event = array('type' => isset($attributes['type']) ? $attributes['type'] : '',
                    'from' => isset($attributes['from']) ? $attributes['from'] : '',
                    'question' => null, 'choices' => 0, 'answer' => null);
            } elseif ($event !== null && $name === 'question' && $event['question'] === null) {
                $event['question'] = isset($attributes['id']) ? $attributes['id'] : '';
                $inQuestion = $depth;
            } elseif ($event !== null && $name === 'choice' && $inQuestion > 0) {
                $event['choices']++;
            } elseif ($event !== null && $name === 'answer' && $event['answer'] === null) {
                $event['answer'] = $attributes;
            }
        },
        function ($p, $name) use (&$depth, &$event, &$inQuestion, &$poll) {
            if ($depth === $inQuestion) {
                $inQuestion = 0;
            }
            if ($depth === 2 && $event !== null) {
                ngp_apply($poll, $event);
                $event = null;
            }
            $depth--;
        });
    return $parser;
}

// Counts one event: a SendQuestion starts a new count, an EndQuestion ends it;
// one answer per sender, his last one; answers to another question or outside
// its choices are not counted.
function ngp_apply(&$poll, $event)
{
    $type = $event['type'];
    if ($type === 'SendQuestion') {
        $poll = ngp_fresh();
        if ($event['question'] !== null) {
            $poll['question'] = $event['question'];
            $poll['choices'] = min(5, $event['choices']);
        }
    } elseif ($type === 'EndQuestion') {
        $poll['ended'] = true;
    } elseif ($type === 'SendAnswer' && $poll['question'] !== null && !$poll['ended']) {
        $answer = $event['answer'];
        $from = $event['from'];
        if ($answer === null || $from === '' || !isset($answer['questionid'])
            || $answer['questionid'] !== $poll['question']) {
            return;
        }
        $choice = isset($answer['choice']) ? $answer['choice'] : '';
        if (preg_match('/^[0-9]$/', $choice) && (int)$choice < $poll['choices']) {
            $poll['last'][$from] = (int)$choice;
        }
    }
}

// Feeds the bytes of the list from $from to $to through the parser, between
// $before and $after; false when the text is not well-formed.
function ngp_feed($h, $from, $to, $before, $after, &$poll)
{
    $parser = ngp_parser($poll);
    $ok = $before === '' || xml_parse($parser, $before, false);
    fseek($h, $from);
    for ($at = $from; $ok && $at < $to; $at += strlen($piece)) {
        $piece = fread($h, min(1048576, $to - $at));
        if (!is_string($piece) || $piece === '') {
            $ok = false;
            break;
        }
        // Lists hold no document type: one would bring entities into the count.
        if ($at === $from && stripos($piece, '<!DOCTYPE') !== false) {
            $ok = false;
            break;
        }
        $ok = xml_parse($parser, $piece, false) === 1;
    }
    $ok = $ok && xml_parse($parser, $after, true) === 1;
    xml_parser_free($parser);
    return $ok;
}

// The offset of the list's closing tag "</eventlist", found in its last bytes; false without one.
function ngp_end($h, $size)
{
    $length = min($size, 256);
    fseek($h, $size - $length);
    $tail = (string)fread($h, $length);
    $at = strrpos($tail, '</eventlist');
    return $at === false ? false : $size - $length + $at;
}

// Brings the counting state up to the end of the list, reading only what was
// appended since the state's offset (the list grows only at its end, where
// the event script overwrites the closing tag); the whole list when it was
// replaced or the state is missing.
function ngp_update(&$cache, $h)
{
    $stat = fstat($h);
    $size = $stat['size'];
    $end = ngp_end($h, $size);
    $fresh = !isset($cache['inode']) || $cache['inode'] !== $stat['ino'] || $cache['offset'] > $size;
    if (!$fresh && $end !== false && $end >= $cache['offset']) {
        $poll = $cache['poll'];
        if (ngp_feed($h, $cache['offset'], $end, '<events>', '</events>', $poll)) {
            $cache['poll'] = $poll;
            $cache['offset'] = $end;
            return;
        }
    }
    $cache = array('inode' => $stat['ino'], 'offset' => 0, 'poll' => ngp_fresh());
    fseek($h, 0);
    if (trim((string)fread($h, 4096)) === '') {
        $cache['inode'] = -1;  // nothing yet: read whole next time
        return;
    }
    if (!ngp_feed($h, 0, $size, '', '', $cache['poll'])) {
        nq_error('the event list is damaged');
    }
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
