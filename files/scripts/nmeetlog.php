<?php
// The meeting log of a run, "<room>/nlogs/<date>-<random>_<n>.xml", kept in
// proportion to what changes: included by the attendance scripts; it does
// nothing when requested on its own.
//
// The log is a header (the run's "<log>" and its "<meeting>"), pieces, and a
// closing tail ("</log></logs>"). A post's change is written into the pieces
// it concerns and nowhere else:
// - an attendance is an "<attendee>" piece with an order number ("order", its
//   place among the run's attendances) and room reserved before its ">" for
//   the " endTime" of his leaving, filled in place when he leaves;
// - a poll is a "<poll>" piece holding its question, appended when asked;
// - an answer is an "<event type="SendAnswer">" piece of its own after its
//   poll, padded to the width of any answer of its sender (any time, event
//   number and choice), so that a changed answer is written over it in place
//   (his last answer, in the place of his first);
// - a changed card is written over its piece when it fits, else the piece is
//   blanked (whitespace between elements) and a new one with the same order
//   number is appended.
// The program's reader orders the attendances by their number, reads them
// before the polls, and gives each top-level answer to the latest poll before
// it that asked its question: the report is the one a log written whole gives.
//
// Readers fetch the log without the site's lock, at any moment (the program
// over FTP or HTTP, reading a log again a few times while it is not
// well-formed). A change is therefore made so that no reader takes a log half
// written for a whole one: the file is first cut at its tail (no closing tag:
// not well-formed), then the pieces are written in place, then the appended
// pieces and the tail go in one write at the end. A reader meets either the
// log before or after, or a file without its tail, or bytes after the tail
// (ill-formed too: nothing but blanks may follow the root). A reader whose
// fetch spans two posts may still meet a card's old piece, read before it was
// blanked, beside its new one appended after: the program's reader reads the
// later piece of one order number alone. A log begun or made anew is written
// aside and renamed into place.
//
// A post's change of the log is written with its index's (nst_change): first
// whole into the index's redo record, beside the index's own files, then into
// the log; a post stopped between those writes leaves the record, and the next
// writer writes the change again before anything else, so the log is whole
// again. A change that could not be written at all leaves the index asking for
// the log to be written whole (nat_head).
//
// A card that outgrows its piece leaves blanks behind. Once the blanks pass the
// live bytes, the post that would add to them writes the log whole instead
// (nml_log_flush): so a log holds at most about twice what a whole write of it
// holds, and each whole write follows at least as many bytes appended since the
// last one.
require_once __DIR__ . '/ninclude.php';

$NML_TAIL = "\t</log>\n</logs>\n";
// The room kept in an attendance's element for ' endTime="<10 digits>"'.
$NML_END_ROOM = 21;
// Card attributes in the order the program writes them.
$NML_CARD = array('email', 'fullname', 'title', 'company', 'phone', 'ipphone', 'ipphoneID');

// The attributes of an "attendeeinfo" element holding the card, escaped.
function nml_card_attributes($card)
{
    global $NML_CARD;
    $text = '';
    foreach ($NML_CARD as $name) {
        $text .= ' ' . $name . '="' . nq_xml_value($card[$name]) . '"';
    }
    return $text;
}

// The log's start up to its first piece.
function nml_header($run)
{
    $v = 'nq_xml_value';
    return "<logs>\n\t<log time=\"" . (int)$run['start'] . "\" type=\"meeting\" by=\"" . $v($run['by']) . "\">\n"
        . "\t\t<meeting title=\"" . $v($run['meeting']['title']) . '" hostname="'
        . $v($run['meeting']['hostname']) . "\"/>\n";
}

// The piece of attendance $a with order number $n: array(text, the offset of
// the room for its end in the text).
function nml_attendee_piece($a, $n)
{
    $v = 'nq_xml_value';
    $head = "\t\t<attendee userid=\"" . $v($a['userid']) . '" userip="' . $v($a['ip'])
        . '" startTime="' . (int)$a['start'] . '" order="' . (int)$n . '"';
    return array($head . nml_end_text($a['end']) . ">\n\t\t\t<attendeeinfo" . nml_card_attributes($a['card'])
        . "/>\n\t\t</attendee>\n", strlen($head));
}

// The end of an attendance in the room kept for it (blank while he attends).
function nml_end_text($end)
{
    global $NML_END_ROOM;
    return str_pad($end > 0 ? ' endTime="' . (int)$end . '"' : '', $NML_END_ROOM);
}

// The piece of a poll: its question.
function nml_poll_piece($poll)
{
    $v = 'nq_xml_value';
    $text = "\t\t<poll>\n\t\t\t<event time=\"" . (int)$poll['time'] . '" type="SendQuestion" id="'
        . (int)$poll['eid'] . '" from="' . $v($poll['from']) . "\">\n\t\t\t\t<question id=\"" . (int)$poll['id']
        . '" text="' . $v($poll['text']) . '" correct="' . (int)$poll['correct'] . "\">\n";
    foreach ($poll['choices'] as $choice) {
        $text .= "\t\t\t\t\t<choice text=\"" . $v($choice) . "\"/>\n";
    }
    return $text . "\t\t\t\t</question>\n\t\t\t</event>\n\t\t</poll>\n";
}

// The piece of the answer of $from, padded to the width of his answer with
// the widest time, event number (the event script takes ten digits and a
// sign) and choice, so that any later one fits.
function nml_answer_piece($from, $answer)
{
    $text = nml_answer_text($from, (int)$answer['time'], (int)$answer['eid'], (int)$answer['questionid'],
        (int)$answer['choice']);
    $widest = nml_answer_text($from, 9999999999, -9999999999, (int)$answer['questionid'], -1);
    return substr($text, 0, -1) . str_repeat(' ', max(0, strlen($widest) - strlen($text))) . "\n";
}

function nml_answer_text($from, $time, $eid, $questionId, $choice)
{
    return "\t\t<event time=\"" . $time . '" type="SendAnswer" id="' . $eid . '" from="'
        . nq_xml_value((string)$from) . "\">\n\t\t\t<answer questionid=\"" . $questionId . '" choice="' . $choice
        . "\"/>\n\t\t</event>\n";
}

// The room's logs folder (made when missing), or null.
function nml_folder()
{
    $room = nq_room_folder();
    return $room === null ? null : nq_private_folder($room, 'nlogs');
}

// The pieces of the log of the state's run, written whole: where each went
// is put in $places ('a': userid of a present attendance => array(offset,
// offset of its end's room, width, order number); 'w': sender => poll number
// => array(offset, width) of his answer; 'tail': the tail's offset).
function nml_pieces($state, &$places)
{
    global $NML_TAIL;
    $places = array('a' => array(), 'w' => array(), 'tail' => 0);
    $at = 0;
    $text = nml_header($state['run']);
    yield $text;
    $at += strlen($text);
    foreach ($state['attendees'] as $n => $a) {
        list($text, $end) = nml_attendee_piece($a, $n);
        if ($a['present']) {
            $places['a'][$a['userid']] = array($at, $at + $end, strlen($text), $n);
        }
        yield $text;
        $at += strlen($text);
    }
    foreach ($state['run']['polls'] as $p => $poll) {
        $text = nml_poll_piece($poll);
        yield $text;
        $at += strlen($text);
        foreach ($poll['answers'] as $from => $answer) {
            $text = nml_answer_piece((string)$from, $answer);
            $places['w'][(string)$from][$p] = array($at, strlen($text));
            yield $text;
            $at += strlen($text);
        }
    }
    $places['tail'] = $at;
    yield $NML_TAIL;
}

// Writes the log of the state's run whole (aside, then renamed into place);
// the places of its pieces (see nml_pieces), or null on failure.
function nml_write_whole($state)
{
    $logs = nml_folder();
    $places = null;
    if ($logs === null || !nq_replace_file($logs, $state['run']['log'], nml_pieces($state, $places))) {
        return null;
    }
    return $places;
}

// The places outside the attendee index whose files a post changes in place
// (nst_open): the room's logs folder, when the site folder is a meeting folder.
function nml_places()
{
    $room = nq_room_folder();
    return $room === null ? array() : array('nlogs' => $room . '/nlogs');
}

// The name by which the index's store changes the log $name (nst_change).
function nml_store_name($name)
{
    return 'nlogs/' . $name;
}

// Writes again, and removes, the redo record "nlog.redo" that the scripts of an
// earlier version left in the attendee state's folder (a fixed name, which a
// web server that reads no access rules serves): its head line (the log, the
// tail's offset, the lengths of the pieces written over it and of the part
// appended) and those bytes. A record cut short was written before the log was
// touched and is dropped; so is a change of a log that is gone. Under the
// attendee state's exclusive lock, before anything else is read.
function nml_redo_earlier($stateFolder)
{
    global $NML_TAIL;
    $file = $stateFolder . '/nlog.redo';
    if (!file_exists($file) && !is_link($file)) {
        return;
    }
    $text = is_link($file) ? '' : (string)@file_get_contents($file);
    $end = strpos($text, "\n");
    $head = $end === false ? null : json_decode(substr($text, 0, $end), true);
    $pieces = array();
    $at = $end + 1;
    $whole = isset($head['log'], $head['tail'], $head['edits'], $head['append']) && is_string($head['log'])
        && is_int($head['tail']) && is_array($head['edits']) && is_int($head['append']);
    foreach ($whole ? $head['edits'] : array() as $edit) {
        $whole = $whole && isset($edit[0], $edit[1]) && is_int($edit[0]) && is_int($edit[1]);
        if ($whole) {
            $pieces[] = array($edit[0], (string)substr($text, $at, $edit[1]));
            $at += $edit[1];
        }
    }
    $whole = $whole && strlen($text) === $at + $head['append'];
    $logs = nml_places();
    if ($whole && isset($logs['nlogs']) && basename($head['log']) === $head['log']) {
        $pieces[] = array($head['tail'], (string)substr($text, $at) . $NML_TAIL);
        $change = array('cut' => $head['tail'], 'at' => $pieces);
        if (!nst_write_in_place($logs['nlogs'] . '/' . $head['log'], $change)) {
            error_log('cannot write the meeting log ' . $head['log'] . ' again');
        }
    }
    if (!@unlink($file)) {
        error_log('cannot remove ' . $file);
    }
}

// The log as the attendee state keeps it (nattendance.php): called with the
// state locked by nat_lock, through its index, flushed by nat_unlock.

// "<date>-<random>_<n>.xml" for the next meeting of the day in the room's logs folder.
function nml_new_name()
{
    $date = date('Y-m-d');
    $n = 1;
    $room = nq_room_folder();
    if ($room !== null && is_dir($room . '/nlogs')) {
        foreach ((array)glob($room . '/nlogs/' . $date . '-*_*.xml') as $file) {
            if (preg_match('/_([0-9]+)\.xml$/', $file, $m)) {
                $n = max($n, (int)$m[1] + 1);
            }
        }
    }
    return nq_random_name($date . '-', '_' . $n . '.xml');
}

// The run's record of the log (the index's "run.json", read once per
// request): 'log', its name; 'tail', its tail's offset; 'polls', for each
// poll of the run its question's id, whether it ended, and its number of
// answers. Null while no run is on.
function nml_run(&$locked)
{
    if (!array_key_exists('run', $locked)) {
        $run = json_decode((string)nst_get_file($locked['store'], 'run.json'), true);
        $locked['run'] = isset($run['log'], $run['tail'], $run['polls']) ? $run : null;
    }
    return $locked['run'];
}

function nml_set_run(&$locked, $run)
{
    $locked['run'] = $run;
    nst_put_file($locked['store'], 'run.json', $run === null ? null : json_encode($run));
}

// Writes the log of the state's run whole, and keeps the places of its
// pieces in the index (the present attendances' under 'log' in their
// records, the answers' by sender, kind 'w'); false on failure.
function nml_log_whole(&$locked, $state)
{
    nst_clear($locked['store'], array('w'));
    $locked['logEdits'] = array();
    $locked['logAppend'] = '';
    $run = nml_run($locked);
    if ($run !== null) {
        // A change of the log this post made so far is in the log written whole.
        unset($locked['store']['edits'][nml_store_name($run['log'])]);
    }
    // A meeting folder outside a room's "nmeetings" has no logs folder and
    // keeps no log: there is nothing the index must hold places of. Were that
    // a failed write, every post would make the whole index anew (nat_head).
    if ($state['run'] === null || nq_room_folder() === null) {
        nml_set_run($locked, null);
        return true;
    }
    $places = nml_write_whole($state);
    if ($places === null) {
        error_log('cannot write the meeting log ' . $state['run']['log']);
        nml_set_run($locked, null);
        return false;
    }
    foreach ($places['a'] as $id => $place) {
        $a = nat_entry($locked, 'a', (string)$id);
        if (is_array($a)) {
            $a['log'] = $place;
            nat_set_entry($locked, 'a', (string)$id, $a);
        }
    }
    foreach ($places['w'] as $from => $answers) {
        nat_set_entry($locked, 'w', (string)$from, $answers);
    }
    $polls = array();
    foreach ($state['run']['polls'] as $poll) {
        $polls[] = array($poll['id'], $poll['closed'], count($poll['answers']));
    }
    nml_set_run($locked, array('log' => $state['run']['log'], 'tail' => $places['tail'], 'polls' => $polls));
    return true;
}

// A change of the log's pieces in place, written by nml_log_flush.
function nml_log_edit(&$locked, $at, $text)
{
    $locked['logEdits'][$at] = $text;
}

// A piece appended to the log, written by nml_log_flush: its offset.
function nml_log_append(&$locked, $text)
{
    $run = nml_run($locked);
    $at = $run['tail'] + strlen($locked['logAppend']);
    $locked['logAppend'] .= $text;
    return $at;
}

// The log's part of the change of an attendance from $before to $after (each
// the attendee's record, or null when absent) by $record: a new attendance's
// piece is appended, a new card written over his piece or in a new one, and
// a leaving fills in his end. $after with the place of his piece.
function nml_log_attendance(&$locked, $record, $before, $after, $number)
{
    if (nml_run($locked) === null) {
        return $after;
    }
    $place = isset($before['log']) && is_array($before['log']) ? $before['log'] : null;
    if ($after === null) {
        if ($place !== null) {
            nml_log_edit($locked, $place[1], nml_end_text($record['time']));
        }
        return $after;
    }
    if ($record['type'] !== 'AddAttendee') {
        return $after;
    }
    $n = $place !== null ? $place[3] : $number;
    list($text, $end) = nml_attendee_piece($after, $n);
    if ($place !== null && strlen($text) <= $place[2]) {
        nml_log_edit($locked, $place[0], str_pad($text, $place[2]));
        $after['log'] = array($place[0], $place[0] + $end, $place[2], $n);
        return $after;
    }
    if ($place !== null) {
        nml_log_edit($locked, $place[0], str_repeat(' ', $place[2]));
        $run = nml_run($locked);
        $run['blank'] = nml_blank($run) + $place[2];
        nml_set_run($locked, $run);
    }
    $at = nml_log_append($locked, $text);
    $after['log'] = array($at, $at + $end, strlen($text), $n);
    return $after;
}

// The log's part of a poll's record, by the rules that apply it to the whole
// state (nat_apply): a question's piece is appended; an answer's is
// appended, or written over the sender's earlier answer to the same poll.
function nml_log_poll(&$locked, $record)
{
    global $NAT_MAX_POLLS, $NAT_MAX_ANSWERS;
    $run = nml_run($locked);
    if ($run === null) {
        return;
    }
    $polls = &$run['polls'];
    if ($record['type'] === 'SendQuestion') {
        $q = $record['question'];
        if (!$record['sender'] || $q === null || count($polls) >= $NAT_MAX_POLLS) {
            return;
        }
        nml_log_append($locked, nml_poll_piece(array('time' => $record['time'], 'eid' => $record['eid'],
            'from' => $record['from']) + $q));
        $polls[] = array($q['id'], false, 0);
    } elseif ($record['type'] === 'EndQuestion') {
        if (!$record['sender'] || !count($polls)) {
            return;
        }
        $polls[count($polls) - 1][1] = true;
    } else {
        $a = $record['answer'];
        $from = (string)$record['from'];
        for ($p = count($polls) - 1; $a !== null && $p >= 0 && $polls[$p][0] !== $a['questionid']; $p--) {
        }
        $mine = $a === null || $p < 0 ? null : nat_entry($locked, 'w', $from);
        $place = isset($mine[$p]) ? $mine[$p] : null;
        if ($a === null || $p < 0 || $polls[$p][1] || ($place === null && $polls[$p][2] >= $NAT_MAX_ANSWERS)) {
            return;
        }
        $text = nml_answer_piece($from, array('time' => $record['time'], 'eid' => $record['eid'],
            'questionid' => $a['questionid'], 'choice' => max(-1, min(99, $a['choice']))));
        if ($place !== null && strlen($text) <= $place[1]) {
            nml_log_edit($locked, $place[0], str_pad($text, $place[1]));
        } else {
            if ($place !== null) {
                nml_log_edit($locked, $place[0], str_repeat(' ', $place[1]));
                $run['blank'] = nml_blank($run) + $place[1];
            } else {
                $polls[$p][2]++;
            }
            $place = array(nml_log_append($locked, $text), strlen($text));
        }
        $mine = is_array($mine) ? $mine : array();
        $mine[$p] = $place;
        nat_set_entry($locked, 'w', $from, $mine);
    }
    unset($polls);
    nml_set_run($locked, $run);
}

// The log's part of a run's end: every attendance still on ends.
function nml_log_end(&$locked, $time)
{
    if (nml_run($locked) === null) {
        return;
    }
    foreach (nst_entries($locked['store'], 'a') as $a) {
        if (isset($a['log'][1])) {
            nml_log_edit($locked, $a['log'][1], nml_end_text($time));
        }
    }
}

// The bytes of the run's log blanked since it was last written whole.
function nml_blank($run)
{
    return isset($run['blank']) && is_int($run['blank']) ? $run['blank'] : 0;
}

// Writes the post's change of the log with its index (nst_change): the log is
// cut at its tail, the pieces are written over in place, then the appended
// pieces and the tail go in one write. A log whose blanks would pass its live
// bytes is written whole instead; a log that is gone is written whole by the
// next writer.
function nml_log_flush(&$locked, $run)
{
    global $NML_TAIL;
    if ($run === null || (!count($locked['logEdits']) && $locked['logAppend'] === '')) {
        return;
    }
    $edits = $locked['logEdits'];
    $append = $locked['logAppend'];
    $locked['logEdits'] = array();
    $locked['logAppend'] = '';
    $logs = nml_places();
    if (!isset($logs['nlogs']) || basename($run['log']) !== $run['log'] || is_link($logs['nlogs'] . '/' . $run['log'])
        || !is_file($logs['nlogs'] . '/' . $run['log'])) {
        error_log('npostevent: cannot write the meeting log ' . $run['log']);
        $locked['head']['lv'] = 0;
        return;
    }
    $now = nml_run($locked);
    if ($now !== null) {
        $now['tail'] = $run['tail'] + strlen($append);
        if (nml_blank($now) > $now['tail'] - nml_blank($now)) {
            if (!nml_log_whole($locked, nat_read_state($locked))) {
                $locked['head']['lv'] = 0;
            }
            return;
        }
        nml_set_run($locked, $now);
    }
    $pieces = array();
    foreach ($edits as $at => $text) {
        $pieces[] = array((int)$at, $text);
    }
    $pieces[] = array((int)$run['tail'], $append . $NML_TAIL);
    nst_change($locked['store'], nml_store_name($run['log']), $run['tail'], $pieces);
}
