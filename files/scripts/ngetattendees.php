<?php
// Attendee script of a live meeting, called through the meeting folder's stub
// with "evtdir" and "from": the attendees now in the meeting as an
// "attendeelist". The list holds addresses and cards, so it goes only to the
// host or a presenter named in the meeting's host script whose request also
// carries the meeting's key (sender ids are public in the event list).
require_once __DIR__ . '/ninclude.php';
require_once __DIR__ . '/nattendance.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

$values = nq_meeting_values();
if ($values === null) {
    nq_error('no meeting is running');
}
nq_require_host_key($values, nq_arg('from'));
$evtdir = nq_arg('evtdir');
nq_check_public_folder_name($evtdir);

$folder = nat_folder($evtdir, false);
$state = null;
// The state's files are read under a shared lock and the state is made of
// them after it is released: the posts of a large meeting do not wait while
// the list is made.
$locked = $folder === null ? null : nat_lock_folder($folder, false);
if ($locked !== null) {
    $head = nat_head($locked);
    $files = nat_state_files($locked);
    nat_unlock($locked);
    // A post that waited for the lock was woken by its release, often onto
    // this processor: the list gives it way for a moment before it goes on
    // with the state, a large meeting's tens of milliseconds, which the post
    // would otherwise wait out.
    usleep(1);
    $files = nat_state_texts($files);
    // The host asks for the list every few seconds: a full journal is
    // compacted into the state here, beside the posts (the log is written by
    // each post); an index out of step is made anew.
    if ($head === null) {
        $locked = nat_lock_folder($folder, true);
        if ($locked !== null) {
            if (nat_compaction_due(nat_head($locked))) {
                nat_compact($locked);
            }
            nat_unlock($locked);
        }
    } elseif (nat_compaction_due($head)) {
        $state = nat_compact_beside($folder, $files, $head);
    }
    if ($state === null) {
        $state = nat_state_from_files($files);
    }
    unset($files);
}
// The list goes out an attendee at a time: escaped, a full meeting's cards
// take several times their bytes, more than a script's memory should hold.
header('Content-Type: text/xml; charset=utf-8');
header('Cache-Control: no-store');
echo "<attendeelist>\n";
foreach ($state === null ? array() : $state['attendees'] as $a) {
    if (!$a['present']) {
        continue;
    }
    echo "\t<attendee useragent=\"" . nq_xml_value($a['agent']) . '" userip="' . nq_xml_value($a['ip'])
        . '" userid="' . nq_xml_value($a['userid']) . '" startTime="' . (int)$a['start']
        . '" drawing="' . ($a['drawing'] ? 'true' : 'false') . '" raiseHand="' . ($a['hand'] ? 'true' : 'false')
        . '" isPresenter="' . ($a['presenter'] ? 'true' : 'false') . "\">\n\t\t<attendeeinfo"
        . nml_card_attributes($a['card']) . "/>\n\t</attendee>\n";
}
echo "</attendeelist>\n";
// A large meeting's state takes megabytes of the script's memory. PHP keeps
// what a request held and hands it back over the next requests of the same
// server process: the host's own posts, which come on the connection this
// list came on, would each pay for a part of the list's memory. The list
// gives it back itself (the last attendee's record stays while $a holds it).
unset($state, $a);
gc_mem_caches();
