<?php
// Poll script of a live meeting, called through the meeting folder's stub:
// counts the answers to the meeting's latest question in "<evtdir>/nevents.xml"
// and answers "total=<n>&a=<n>&b=<n>&c=<n>&d=<n>&e=<n>", or "ERROR: ...".
require_once __DIR__ . '/ninclude.php';
require_once __DIR__ . '/nattendance.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

// The most answers that the head names as not yet found in their buckets
// (see ngp_read_head) that one call puts into them, beside as many as it
// takes from the list itself: a call that follows one of many answers does
// not pay for all of them at once.
$NGP_SETTLE = 128;

// A poll's counting state: the latest question (its id and number of
// choices), whether it has ended, the number of senders whose last answer is
// each choice, and the generation of the count ('gen', new with each question
// and each reading from the list's start). Each sender's last answer lies in
// the store (ngp_last), tagged with the generation it counts in: the answers
// of an earlier generation are passed over, and dropped from a bucket when it
// is next written (ngp_set_last); the meeting's end removes them all.
function ngp_fresh()
{
    return array('question' => null, 'choices' => 0, 'ended' => false, 'counts' => array(0, 0, 0, 0, 0),
        'gen' => bin2hex(random_bytes(8)));
}

// Reads list text piece by piece with a streaming parser, so that a list of
// any size costs a piece of memory: each "event" element below the root is
// reduced to what the count needs (its type and sender, the first question
// with its number of choices, the first answer) and applied in list order.
function ngp_parser(&$poll, &$store)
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
        function ($p, $name) use (&$depth, &$event, &$inQuestion, &$poll, &$store) {
            if ($depth === $inQuestion) {
                $inQuestion = 0;
            }
            if ($depth === 2 && $event !== null) {
                ngp_apply($poll, $store, $event);
                $event = null;
            }
            $depth--;
        });
    return $parser;
}

// Counts one event: a SendQuestion starts a new count, an EndQuestion ends it;
// one answer per sender, his last one; answers to another question or outside
// its choices are not counted.
function ngp_apply(&$poll, &$store, $event)
{
    $type = $event['type'];
    if ($type === 'SendQuestion') {
        // A new generation: the answers kept are passed over from now on.
        $poll = ngp_fresh();
        ngp_forget($store, false);
        if ($event['question'] !== null) {
            $poll['question'] = $event['question'];
            $poll['choices'] = min(5, $event['choices']);
        }
    } elseif ($type === 'EndQuestion') {
        // An ended question counts no more answers.
        $poll['ended'] = true;
        ngp_forget($store, false);
    } elseif ($type === 'EndMeeting') {
        // The meeting's end folds the answers of a question still open into
        // the head, so that a finished meeting keeps no buckets of them.
        if ($poll['question'] !== null && !$poll['ended']) {
            ngp_settle($store, $poll['gen'], null);
            foreach (nst_entries($store['st'], 'l') as $sender => $entry) {
                $last = ngp_last($store, $poll['gen'], (string)$sender);
                if ($last !== null) {
                    $poll['folded'][(string)$sender] = $last;
                }
            }
        }
        ngp_forget($store, true);
    } elseif ($type === 'SendAnswer' && $poll['question'] !== null && !$poll['ended']) {
        $answer = $event['answer'];
        $from = $event['from'];
        if ($answer === null || $from === '' || !isset($answer['questionid'])
            || $answer['questionid'] !== $poll['question']) {
            return;
        }
        $choice = isset($answer['choice']) ? $answer['choice'] : '';
        if (preg_match('/^[0-9]$/', $choice) && (int)$choice < $poll['choices']) {
            ngp_settle($store, $poll['gen'], array($from));
            $last = ngp_last($store, $poll['gen'], $from);
            if ($last === null && isset($poll['folded'][$from]) && ngp_is_choice($poll['folded'][$from])) {
                $last = $poll['folded'][$from];
            }
            unset($poll['folded'][$from]);
            if ($last !== null) {
                $poll['counts'][$last]--;
            }
            $poll['counts'][(int)$choice]++;
            ngp_set_last($store, $poll['gen'], $from, (int)$choice);
        }
    }
}

// Forgets the answers of the count so far: those named in the head (see
// ngp_read_head) and those taken in this call; with $remove, every sender's
// last answer is removed from the store too (its buckets are read).
function ngp_forget(&$store, $remove)
{
    if ($remove) {
        nst_clear($store['st'], array('l'));
    }
    $store['recent'] = array();
    $store['unsettled'] = array();
    $store['changed'] = true;
}

// Puts the answers that the head names as not yet found in their buckets
// into them (see ngp_read_head): those of the senders $senders, or all for
// null.
function ngp_settle(&$store, $gen, $senders)
{
    foreach ($senders === null ? array_keys($store['unsettled']) : $senders as $from) {
        $from = (string)$from;
        if (isset($store['unsettled'][$from])) {
            $choice = $store['unsettled'][$from];
            unset($store['unsettled'][$from]);
            ngp_set_last($store, $gen, $from, $choice);
            $store['changed'] = true;
        }
    }
}

// The choice that the sender's last answer counts for in the count of
// generation $gen, or null.
function ngp_last(&$store, $gen, $from)
{
    $entry = nst_get($store['st'], 'l', $from);
    return isset($entry[0], $entry[1]) && $entry[0] === $gen && is_int($entry[1]) && $entry[1] >= 0 && $entry[1] < 5
        ? $entry[1] : null;
}

// Keeps the sender's last answer; one that changes his bucket is also named
// in the head (ngp_write). The bucket drops the answers of earlier
// generations as it is written.
function ngp_set_last(&$store, $gen, $from, $choice)
{
    $entry = array($gen, $choice);
    if (nst_get($store['st'], 'l', $from) !== $entry) {
        nst_drop($store['st'], 'l', $from, function ($kept) use ($gen) {
            return !isset($kept[0]) || $kept[0] !== $gen;
        });
        // A full bucket (see nst_has_room) keeps none: the answer counts for the sender's last.
        nst_set($store['st'], 'l', $from, $entry);
        $store['recent'][$from] = $choice;
        $store['changed'] = true;
    }
}

// Feeds the bytes of the list from $from to $to through the parser, between
// $before and $after; false when the text is not well-formed.
function ngp_feed($h, $from, $to, $before, $after, &$poll, &$store)
{
    $parser = ngp_parser($poll, $store);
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

// Brings the count ($head: the list's inode, the offset counted up to and the
// poll) up to the end of the list, reading only what was appended since the
// offset (the list grows only at its end, where the event script overwrites
// the closing tag); the whole list when it was replaced or the count is missing.
function ngp_update(&$head, &$store, $h)
{
    $stat = fstat($h);
    $size = $stat['size'];
    $end = ngp_end($h, $size);
    $fresh = !isset($head['inode']) || $head['inode'] !== $stat['ino'] || $head['offset'] > $size;
    if (!$fresh && $end === $head['offset']) {
        return;
    }
    if (!$fresh && $end !== false && $end > $head['offset']) {
        $poll = $head['poll'];
        if (ngp_feed($h, $head['offset'], $end, '<events>', '</events>', $poll, $store)) {
            $head['poll'] = $poll;
            $head['offset'] = $end;
            return;
        }
    }
    // The answers taken from an appended part that could not be read go with its count.
    nst_discard($store['st']);
    ngp_forget($store, false);
    $store['fresh'] = true;
    $head = array('inode' => $stat['ino'], 'offset' => 0, 'poll' => ngp_fresh());
    fseek($h, 0);
    if (trim((string)fread($h, 4096)) === '') {
        $head['inode'] = -1;  // nothing yet: read whole next time
        return;
    }
    if (!ngp_feed($h, 0, $size, '', '', $head['poll'], $store)) {
        nq_error('the event list is damaged');
    }
    $head['offset'] = $end === false ? 0 : $end;
    if ($end === false) {
        $head['inode'] = -1;  // an empty "<eventlist/>": read whole again next time
    }
}

// The count kept in the attendee state's folder $folder (the poll answers the
// host only), locked for this call: "npolls_<random>/" is a store (nstore.php)
// of the senders' last answers, kind 'l', with the head ("head.json": the
// list's inode, the offset counted up to, the poll), so that a call reads and
// writes the head and the buckets of those who answered since the last call.
// Array('folder', 'lock', 'st' (the store), 'recent' (the answers taken in this
// call), 'changed', 'fresh' (the count is made anew from the list's start)), or null.
function ngp_open($folder)
{
    $lock = $folder === null ? false : @fopen($folder . '/.npolls.lock', 'c');
    if ($lock === false || !flock($lock, LOCK_EX)) {
        return null;
    }
    $index = null;
    foreach ((array)glob($folder . '/npolls_*') as $found) {
        if ($index === null && is_dir($found) && !is_link($found)) {
            $index = $found;
        } elseif (is_file($found) && !is_link($found) && !@unlink($found)) {
            // An earlier version kept every sender's answer in one file.
            error_log('cannot remove ' . $found);
        }
    }
    $st = nst_open($index !== null ? $index : $folder . '/' . nq_random_name('npolls_', ''), true);
    if ($st === null) {
        nat_close($lock);
        return null;
    }
    return array('folder' => $folder, 'lock' => $lock, 'st' => $st, 'recent' => array(), 'unsettled' => array(),
        'changed' => false, 'fresh' => false);
}

// The head of the count, or an empty array when it is missing or unreadable:
// the list is then counted from its start. The answers the head names as
// recent ('recent', sender => choice: those the calls before changed, as far
// as no call has put them into their buckets again) go into the buckets
// again, for a call that stopped between writing the head and its buckets,
// or a bucket put back from before, may have left them behind it: a sender's
// before his next answer is counted, the others a bounded number a call
// (ngp_write), so that a call after one that took many answers costs what
// it takes itself.
function ngp_read_head(&$store)
{
    $head = json_decode((string)nst_get_file($store['st'], 'head.json'), true);
    $poll = isset($head['poll']) ? $head['poll'] : null;
    $valid = isset($head['inode'], $head['offset'], $head['recent'], $poll['choices'], $poll['ended'], $poll['gen'],
        $poll['counts'])
        && is_int($head['inode']) && is_int($head['offset']) && is_array($head['recent'])
        && is_int($poll['choices']) && is_bool($poll['ended']) && is_string($poll['gen'])
        && array_key_exists('question', $poll) && ($poll['question'] === null || is_string($poll['question']))
        && is_array($poll['counts']) && array_keys($poll['counts']) === array(0, 1, 2, 3, 4)
        && count(array_filter($poll['counts'], 'is_int')) === 5
        && count(array_filter($head['recent'], 'ngp_is_choice')) === count($head['recent']);
    if (!$valid) {
        return array();
    }
    $store['unsettled'] = $head['recent'];
    unset($head['recent']);
    return $head;
}

function ngp_is_choice($choice)
{
    return is_int($choice) && $choice >= 0 && $choice < 5;
}

// Puts a bounded number of the answers the head named into their buckets
// (see ngp_read_head) and writes the count, its head and answers together
// (see nst_flush); false on failure. The head names the answers this call
// changed and those still to be put into their buckets.
function ngp_write(&$store, $head)
{
    global $NGP_SETTLE;
    if (isset($head['poll']['gen'])) {
        $count = $NGP_SETTLE + count($store['recent']);
        ngp_settle($store, $head['poll']['gen'], array_slice(array_keys($store['unsettled']), 0, $count));
    }
    $head['recent'] = $store['fresh'] ? array() : array_replace($store['unsettled'], $store['recent']);
    $text = json_encode($head, JSON_INVALID_UTF8_SUBSTITUTE);
    if ($text === false) {
        return false;
    }
    nst_put_file($store['st'], 'head.json', $text);
    return nst_flush($store['st']);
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
        // One call at a time brings the count up to date: the head and the
        // buckets change together.
        $store = ngp_open(nat_folder($evtdir, true));
        if ($store === null) {
            nq_error('cannot open the attendee state');
        }
        $head = ngp_read_head($store);
        $read = $head;
        // The event script appends under an exclusive lock: read whole events.
        $h = @fopen($file, 'rb');
        if ($h === false || !flock($h, LOCK_SH)) {
            nq_error('cannot read the event list');
        }
        ngp_update($head, $store, $h);
        flock($h, LOCK_UN);
        fclose($h);
        // A count that could not be written is taken up by the next call from what was.
        if (($head !== $read || $store['changed'] || count($store['unsettled'])) && !ngp_write($store, $head)) {
            error_log('ngetpolls: cannot write the poll count of ' . $evtdir);
        }
        nat_close($store['lock']);
        $poll = $head['poll'];
    }
}
$c = $poll['counts'];
nq_text_reply();
echo 'total=' . array_sum($c) . '&a=' . $c[0] . '&b=' . $c[1] . '&c=' . $c[2] . '&d=' . $c[3] . '&e=' . $c[4];
