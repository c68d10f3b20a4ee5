<?php
// Who attends a running meeting and the room's meeting log, kept by the event
// script and read by the attendee script. Included by them; it does nothing
// when requested on its own.
//
// The state of an event folder lives in "<evtdir>/nattendees/nstate_<random>.json",
// changed under an exclusive lock of "<evtdir>/nattendees/.nlock". A meeting run
// (StartMeeting to EndMeeting) writes its log "<room>/nlogs/<date>-<random>_<n>.xml"
// whole after every change that the log shows.
require_once __DIR__ . '/ninclude.php';

// Bounds of what one event folder keeps: attendee types are accepted from any sender.
$NAT_MAX_ATTENDEES = 5000;
$NAT_MAX_POLLS = 500;
$NAT_MAX_ANSWERS = 5000;

// Card attributes in the order the program writes them, and the bytes of each that are kept.
$NAT_CARD = array('email', 'fullname', 'title', 'company', 'phone', 'ipphone', 'ipphoneID');
$NAT_CARD_VALUE_BYTES = 256;

// The folder of the attendee state of an event folder (created when $create), or null.
function nat_folder($evtdir, $create)
{
    $dir = nq_root() . '/' . $evtdir;
    if (is_link($dir) || !is_dir($dir) || !nq_inside(realpath($dir))) {
        return null;
    }
    if (!$create) {
        $state = $dir . '/nattendees';
        return (is_dir($state) && !is_link($state)) ? $state : null;
    }
    return nq_private_folder($dir, 'nattendees');
}

// Opens and locks the state; returns array(lock handle, state file, state) or null.
function nat_open($folder, $exclusive)
{
    $lock = @fopen($folder . '/.nlock', 'c');
    if ($lock === false || !flock($lock, $exclusive ? LOCK_EX : LOCK_SH)) {
        return null;
    }
    list($file, $state) = nat_read_state($folder);
    return array($lock, $file, $state);
}

// The state file of the folder (named now when there is none yet) and the state it holds.
function nat_read_state($folder)
{
    $found = glob($folder . '/nstate_*.json');
    $file = $found ? $found[0] : $folder . '/' . nq_random_name('nstate_', '.json');
    $state = null;
    if (is_file($file) && !is_link($file)) {
        $state = json_decode((string)@file_get_contents($file), true);
    }
    if (!is_array($state) || !isset($state['attendees']) || !is_array($state['attendees'])) {
        $state = array('attendees' => array(), 'run' => null);
    }
    return array($file, $state);
}

function nat_close($lock)
{
    flock($lock, LOCK_UN);
    fclose($lock);
}

// Locks the attendee state of an event folder (created when missing) for one
// post: array('folder' => ..., 'lock' => handle), or null.
function nat_lock($evtdir)
{
    $folder = nat_folder($evtdir, true);
    $lock = $folder === null ? false : @fopen($folder . '/.nlock', 'c');
    if ($lock === false || !flock($lock, LOCK_EX)) {
        return null;
    }
    return array('folder' => $folder, 'lock' => $lock);
}

function nat_unlock($locked)
{
    nat_close($locked['lock']);
}

// The limits record of the event folder: the number of events in its list,
// the part of it that keyless posts made, the floors of the attendees' share
// kept for ids, what each client network holds of it, and the recent posts
// of each client address. Kept beside the attendee state, under its lock, and written once per
// post that needs it.
function nat_read_limits(&$locked)
{
    $limits = nat_read_record($locked, 'limits', 'nlimits_');
    if (!isset($limits['rate']) || !is_array($limits['rate'])) {
        $limits['rate'] = array();
    }
    return $limits;
}

function nat_write_limits($locked, $limits)
{
    return nat_write_record($locked, 'limits', $limits);
}

// The senders record of the event folder: the client to which each attendee
// id is bound, how many ids each client network holds, and what is left of
// each id's floor in the attendees' share. Written only when an id is new or
// posts within its floor.
function nat_read_senders(&$locked)
{
    $senders = nat_read_record($locked, 'senders', 'nsenders_');
    foreach (array('owners', 'ids', 'floor') as $key) {
        if (!isset($senders[$key]) || !is_array($senders[$key])) {
            $senders[$key] = array();
        }
    }
    return $senders;
}

function nat_write_senders($locked, $senders)
{
    return nat_write_record($locked, 'senders', $senders);
}

// One JSON record of the locked folder, "<prefix><random>.json"; its file is
// remembered under $slot for writing. An unreadable record reads as empty.
function nat_read_record(&$locked, $slot, $prefix)
{
    $found = glob($locked['folder'] . '/' . $prefix . '*.json');
    $locked[$slot] = $found ? $found[0] : $locked['folder'] . '/' . nq_random_name($prefix, '.json');
    $record = $found && !is_link($found[0]) ? json_decode((string)@file_get_contents($found[0]), true) : null;
    return is_array($record) ? $record : array();
}

// Written whole under the lock (a new file, then renamed), so that a cut
// write leaves the previous record, never an empty one.
function nat_write_record($locked, $slot, $record)
{
    $json = json_encode($record, JSON_INVALID_UTF8_SUBSTITUTE);
    return $json !== false && nq_replace_file($locked['folder'], basename($locked[$slot]), $json);
}

// Index of the attendee with that id who is still in the meeting, or -1.
function nat_present(&$state, $userId)
{
    foreach ($state['attendees'] as $i => $a) {
        if ($a['present'] && $a['userid'] === $userId) {
            return $i;
        }
    }
    return -1;
}

// The attendee $from of the event folder's state, still in the meeting and
// posting from the address he joined from (his id is public: his address binds
// what was granted to him); null otherwise.
function nat_joined_attendee($evtdir, $from)
{
    $folder = $from === '' ? null : nat_folder($evtdir, false);
    $opened = $folder === null ? null : nat_open($folder, false);
    if ($opened === null) {
        return null;
    }
    list($lock, , $state) = $opened;
    nat_close($lock);
    $i = nat_present($state, $from);
    if ($i < 0 || !hash_equals((string)$state['attendees'][$i]['ip'], (string)$_SERVER['REMOTE_ADDR'])) {
        return null;
    }
    return $state['attendees'][$i];
}

// True when the request may use the meeting's sharing key under $from: the
// meeting runs in the site folder, the key matches, and the host has granted
// presenting to the attendee $from (an AllowPresenting with his key) who is
// still in the meeting and joined from the request's address. The session
// file that carries the key lies open, so the key alone reaches nobody.
function nat_sharing_allowed($from)
{
    $values = nq_meeting_values();
    $evtdir = nq_meeting_event_folder($values);
    if ($evtdir === null || !nq_has_share_key($values)) {
        return false;
    }
    $attendee = nat_joined_attendee($evtdir, $from);
    return $attendee !== null && !empty($attendee['presenter']);
}

// The address of a remote-control grant as the public event list keeps it:
// without the value of its "pwd" parameter.
function nat_control_public_url($url)
{
    return preg_replace('/([?&]pwd=)[^&#]*/i', '$1', $url);
}

// The request's user agent as the attendee state keeps it: at most 256 bytes
// of UTF-8, else empty.
function nat_request_agent()
{
    $agent = isset($_SERVER['HTTP_USER_AGENT']) && is_string($_SERVER['HTTP_USER_AGENT'])
        ? nq_utf8_cut($_SERVER['HTTP_USER_AGENT'], 256) : '';
    return preg_match('//u', $agent) ? $agent : '';
}

// The whole remote-control address last granted to the attendee $from of the
// event folder, when the request comes from the client he joined with (his
// address and user agent, as the event script binds his id); null otherwise.
function nat_granted_control($evtdir, $from)
{
    $attendee = nat_joined_attendee($evtdir, $from);
    if ($attendee === null || !isset($attendee['agent']) || !hash_equals((string)$attendee['agent'], nat_request_agent())) {
        return null;
    }
    return isset($attendee['control']) && $attendee['control'] !== '' ? $attendee['control'] : null;
}

// The meeting's title and host name from its file "nmeeting.xml".
function nat_meeting_names()
{
    $names = array('title' => '', 'hostname' => '');
    $file = nq_root() . '/nmeeting.xml';
    if (!is_file($file) || filesize($file) > 1048576) {
        return $names;
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML((string)file_get_contents($file), LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if ($ok && $doc->doctype === null) {
        $list = $doc->getElementsByTagName('meeting');
        if ($list->length) {
            $names['title'] = $list->item(0)->getAttribute('title');
            $names['hostname'] = $list->item(0)->getAttribute('hostname');
        }
    }
    return $names;
}

// The element of a posted body, or null.
function nat_body_element($body, $name)
{
    if ($body === '') {
        return null;
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML($body, LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if (!$ok || $doc->documentElement === null) {
        return null;
    }
    if ($doc->documentElement->nodeName === $name) {
        return $doc->documentElement;
    }
    $list = $doc->getElementsByTagName($name);
    return $list->length ? $list->item(0) : null;
}

// Applies one posted event to the state; true when the log shows the change.
function nat_apply(&$state, $type, $from, $to, $eventId, $body, $isSender)
{
    global $NAT_MAX_ATTENDEES, $NAT_MAX_POLLS, $NAT_MAX_ANSWERS, $NAT_CARD, $NAT_CARD_VALUE_BYTES;
    $now = time();
    switch ($type) {
    case 'StartMeeting':
        if (!$isSender || $state['run'] !== null) {
            return false;
        }
        $state['attendees'] = array_values(array_filter($state['attendees'], function ($a) {
            return $a['present'];
        }));
        $state['run'] = array('start' => $now, 'by' => $from, 'log' => nat_new_log_name(),
            'meeting' => nat_meeting_names(), 'polls' => array());
        return true;
    case 'EndMeeting':
        if (!$isSender) {
            return false;
        }
        foreach ($state['attendees'] as $i => $a) {
            if ($a['present']) {
                $state['attendees'][$i]['present'] = false;
                $state['attendees'][$i]['end'] = $now;
            }
        }
        return $state['run'] !== null;
    case 'AddAttendee':
        $card = array();
        $info = nat_body_element($body, 'attendeeinfo');
        foreach ($NAT_CARD as $name) {
            $card[$name] = $info !== null ? nq_utf8_cut($info->getAttribute($name), $NAT_CARD_VALUE_BYTES) : '';
        }
        $agent = nat_request_agent();
        $i = nat_present($state, $from);
        if ($i >= 0) {
            $state['attendees'][$i]['card'] = $card;
            $state['attendees'][$i]['agent'] = $agent;
            return true;
        }
        if (count($state['attendees']) >= $NAT_MAX_ATTENDEES) {
            return false;
        }
        $state['attendees'][] = array('userid' => $from, 'ip' => (string)$_SERVER['REMOTE_ADDR'],
            'agent' => $agent, 'start' => $now, 'end' => 0, 'present' => true,
            'card' => $card, 'drawing' => false, 'presenter' => false, 'hand' => false);
        return true;
    case 'RemoveAttendee':
        $i = nat_present($state, $from);
        if ($i < 0) {
            return false;
        }
        $state['attendees'][$i]['present'] = false;
        $state['attendees'][$i]['end'] = $now;
        return true;
    case 'AllowDrawing':
    case 'DenyDrawing':
    case 'AllowPresenting':
    case 'DenyPresenting':
        $i = $isSender ? nat_present($state, $to) : -1;
        if ($i >= 0) {
            $state['attendees'][$i][strpos($type, 'Drawing') ? 'drawing' : 'presenter'] = strpos($type, 'Allow') === 0;
        }
        return false;
    case 'GrantControl':
        // The whole address of the grant, password included, for the attendee
        // named in "to" alone (see nat_granted_control).
        $info = nat_body_element($body, 'serverinfo');
        $i = $isSender && $info !== null ? nat_present($state, $to) : -1;
        if ($i >= 0) {
            $state['attendees'][$i]['control'] = nq_utf8_cut($info->getAttribute('url'), 2048);
        }
        return false;
    case 'RaiseHand':
    case 'UnraiseHand':
        $i = nat_present($state, $from);
        if ($i >= 0) {
            $state['attendees'][$i]['hand'] = $type === 'RaiseHand';
        }
        return false;
    case 'SendQuestion':
        $q = nat_body_element($body, 'question');
        if (!$isSender || $state['run'] === null || $q === null || count($state['run']['polls']) >= $NAT_MAX_POLLS) {
            return false;
        }
        $choices = array();
        foreach ($q->childNodes as $c) {
            if ($c->nodeType === XML_ELEMENT_NODE && $c->nodeName === 'choice' && count($choices) < 32) {
                $choices[] = nq_utf8_cut($c->getAttribute('text'), 1024);
            }
        }
        $state['run']['polls'][] = array('time' => $now, 'eid' => $eventId, 'from' => $from,
            'id' => (int)$q->getAttribute('id'), 'text' => nq_utf8_cut($q->getAttribute('text'), 4096),
            'correct' => $q->hasAttribute('correct') ? (int)$q->getAttribute('correct') : -1,
            'choices' => $choices, 'closed' => false, 'answers' => array());
        return true;
    case 'EndQuestion':
        if ($isSender && $state['run'] !== null && count($state['run']['polls'])) {
            $state['run']['polls'][count($state['run']['polls']) - 1]['closed'] = true;
        }
        return false;
    case 'SendAnswer':
        $a = nat_body_element($body, 'answer');
        if ($state['run'] === null || $a === null) {
            return false;
        }
        $questionId = (int)$a->getAttribute('questionid');
        for ($p = count($state['run']['polls']) - 1; $p >= 0; $p--) {
            $poll = &$state['run']['polls'][$p];
            if ($poll['id'] !== $questionId) {
                unset($poll);
                continue;
            }
            if ($poll['closed'] || (!isset($poll['answers'][$from]) && count($poll['answers']) >= $NAT_MAX_ANSWERS)) {
                return false;
            }
            // One answer per sender: his last one, in the place of his first.
            $poll['answers'][$from] = array('time' => $now, 'eid' => $eventId,
                'choice' => max(-1, min(99, (int)$a->getAttribute('choice'))), 'questionid' => $questionId);
            return true;
        }
        return false;
    }
    return false;
}

// "<date>-<random>_<n>.xml" for the next meeting of the day in the room's logs folder.
function nat_new_log_name()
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

// The log of the current run as the program reads it.
function nat_log_text($state)
{
    global $NAT_CARD;
    $run = $state['run'];
    $v = 'nq_xml_value';
    $text = "<logs>\n\t<log time=\"" . (int)$run['start'] . "\" type=\"meeting\" by=\"" . $v($run['by']) . "\">\n";
    $text .= "\t\t<meeting title=\"" . $v($run['meeting']['title']) . '" hostname="'
        . $v($run['meeting']['hostname']) . "\"/>\n";
    foreach ($state['attendees'] as $a) {
        $text .= "\t\t<attendee userid=\"" . $v($a['userid']) . '" userip="' . $v($a['ip'])
            . '" startTime="' . (int)$a['start'] . '"' . ($a['end'] > 0 ? ' endTime="' . (int)$a['end'] . '"' : '')
            . ">\n\t\t\t<attendeeinfo";
        foreach ($NAT_CARD as $name) {
            $text .= ' ' . $name . '="' . $v($a['card'][$name]) . '"';
        }
        $text .= "/>\n\t\t</attendee>\n";
    }
    foreach ($run['polls'] as $poll) {
        $text .= "\t\t<poll>\n\t\t\t<event time=\"" . (int)$poll['time'] . '" type="SendQuestion" id="'
            . (int)$poll['eid'] . '" from="' . $v($poll['from']) . "\">\n\t\t\t\t<question id=\"" . (int)$poll['id']
            . '" text="' . $v($poll['text']) . '" correct="' . (int)$poll['correct'] . "\">\n";
        foreach ($poll['choices'] as $choice) {
            $text .= "\t\t\t\t\t<choice text=\"" . $v($choice) . "\"/>\n";
        }
        $text .= "\t\t\t\t</question>\n\t\t\t</event>\n";
        foreach ($poll['answers'] as $from => $answer) {
            $text .= "\t\t\t<event time=\"" . (int)$answer['time'] . '" type="SendAnswer" id="' . (int)$answer['eid']
                . '" from="' . $v((string)$from) . "\">\n\t\t\t\t<answer questionid=\"" . (int)$answer['questionid']
                . '" choice="' . (int)$answer['choice'] . "\"/>\n\t\t\t</event>\n";
        }
        $text .= "\t\t</poll>\n";
    }
    return $text . "\t</log>\n</logs>\n";
}

// Writes the log of the current run into the room's logs folder; false on failure.
function nat_write_log($state)
{
    $room = nq_room_folder();
    if ($state['run'] === null || $room === null) {
        return true;
    }
    $logs = nq_private_folder($room, 'nlogs');
    return $logs !== null && nq_replace_file($logs, $state['run']['log'], nat_log_text($state));
}

// Keeps the attendee state and the log up to date after an event was stored,
// with the state locked by nat_lock. Failures are logged for the site's owner;
// the event itself is stored already.
function nat_track($locked, $evtdir, $type, $from, $to, $eventId, $body, $isSender)
{
    $tracked = array('StartMeeting', 'EndMeeting', 'AddAttendee', 'RemoveAttendee', 'AllowDrawing', 'DenyDrawing',
        'AllowPresenting', 'DenyPresenting', 'RaiseHand', 'UnraiseHand', 'SendQuestion', 'EndQuestion', 'SendAnswer',
        'GrantControl');
    if (!in_array($type, $tracked, true)) {
        return;
    }
    $folder = $locked['folder'];
    list($file, $state) = nat_read_state($folder);
    $logChanged = nat_apply($state, $type, $from, $to, $eventId, $body, $isSender);
    if ($logChanged && !nat_write_log($state)) {
        error_log('npostevent: cannot write the meeting log');
    }
    if ($type === 'EndMeeting') {
        $state = array('attendees' => array(), 'run' => null);
    }
    $json = json_encode($state, JSON_INVALID_UTF8_SUBSTITUTE);
    if ($json === false || !nq_replace_file($folder, basename($file), $json)) {
        error_log('npostevent: cannot write the attendee state of ' . $evtdir);
    }
}
