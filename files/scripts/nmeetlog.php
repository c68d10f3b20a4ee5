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
//   poll, padded to the width of any answer of its sender, so that a changed
//   answer is written over it in place (his last answer, in the place of his
//   first);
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
// (ill-formed too: nothing but blanks may follow the root). A log begun or
// made anew is written aside and renamed into place.
//
// A change is first written whole into the redo record "nlog.redo" of the
// attendee state's folder: a post stopped between the writes of its change
// leaves it, and the next writer writes the change again before anything else
// (nml_redo), so the log is whole again. A record cut short was written before
// the log was touched: it is dropped.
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
// the widest time, event number and choice, so that any later one fits.
function nml_answer_piece($from, $answer)
{
    $text = nml_answer_text($from, (int)$answer['time'], (int)$answer['eid'], (int)$answer['questionid'],
        (int)$answer['choice']);
    $widest = nml_answer_text($from, 9999999999, 9999999999, (int)$answer['questionid'], -1);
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

function nml_redo_file($stateFolder)
{
    return $stateFolder . '/nlog.redo';
}

// Changes the log $name in place: $edits (offset => text) over its pieces,
// $append after them at its tail's offset $tail, then the tail. The new
// tail's offset, or false (the redo record then stays for the next writer).
function nml_change($stateFolder, $name, $tail, $edits, $append)
{
    $lengths = array();
    foreach ($edits as $at => $text) {
        $lengths[] = array((int)$at, strlen($text));
    }
    $line = json_encode(array('log' => $name, 'tail' => $tail, 'edits' => $lengths, 'append' => strlen($append)));
    $file = nml_redo_file($stateFolder);
    if (is_link($file) || (file_exists($file) && !@unlink($file))) {
        return false;
    }
    $h = @fopen($file, 'xb');
    $record = $line . "\n" . implode('', $edits) . $append;
    $ok = $h !== false && fwrite($h, $record) === strlen($record);
    if ($h !== false) {
        $ok = fclose($h) && $ok;
    }
    if (!$ok || !nml_write($name, $tail, $edits, $append)) {
        return false;
    }
    if (!@unlink($file)) {
        error_log('cannot remove ' . $file);
    }
    return $tail + strlen($append);
}

// Writes a change (see nml_change) into the log; false on failure.
function nml_write($name, $tail, $edits, $append)
{
    global $NML_TAIL;
    $logs = nml_folder();
    $file = $logs === null || basename($name) !== $name ? null : $logs . '/' . $name;
    $h = $file === null || is_link($file) ? false : @fopen($file, 'r+b');
    if ($h === false) {
        return false;
    }
    $ok = ftruncate($h, $tail);
    foreach ($edits as $at => $text) {
        $ok = $ok && fseek($h, (int)$at) === 0 && fwrite($h, $text) === strlen($text);
    }
    $end = $append . $NML_TAIL;
    $ok = $ok && fseek($h, $tail) === 0 && fwrite($h, $end) === strlen($end) && fflush($h);
    return fclose($h) && $ok;
}

// Writes again the change of a post that stopped before it was written whole
// (its redo record left behind); a record cut short is dropped. Under the
// attendee state's exclusive lock, before anything else is read.
function nml_redo($stateFolder)
{
    $file = nml_redo_file($stateFolder);
    if (!file_exists($file) && !is_link($file)) {
        return;
    }
    $text = is_link($file) ? '' : (string)@file_get_contents($file);
    $end = strpos($text, "\n");
    $head = $end === false ? null : json_decode(substr($text, 0, $end), true);
    $edits = array();
    $at = $end + 1;
    $whole = isset($head['log'], $head['tail'], $head['edits'], $head['append']) && is_string($head['log'])
        && is_int($head['tail']) && is_array($head['edits']) && is_int($head['append']);
    foreach ($whole ? $head['edits'] : array() as $edit) {
        $whole = $whole && isset($edit[0], $edit[1]) && is_int($edit[0]) && is_int($edit[1]);
        if ($whole) {
            $edits[$edit[0]] = (string)substr($text, $at, $edit[1]);
            $at += $edit[1];
        }
    }
    $whole = $whole && strlen($text) === $at + $head['append'];
    if ($whole && !nml_write($head['log'], $head['tail'], $edits, (string)substr($text, $at))) {
        error_log('cannot write the meeting log ' . $head['log'] . ' again');
        return;
    }
    if (!@unlink($file)) {
        error_log('cannot remove ' . $file);
    }
}
