<?php
// Remote control of a live meeting, for the attendee it was granted to: called
// through the meeting folder's stub with "evtdir" and the attendee's own id as
// "from". Answers "OK", a line feed and the whole address of the last grant
// (its password included, which the public event list leaves out), when the
// request comes from the address the attendee joined from; else
// "ERROR: not authorized".
require_once __DIR__ . '/ninclude.php';
// The scripts share one extension, which may not be "php".
require_once __DIR__ . '/nattendance.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

if (nq_meeting_values() === null) {
    nq_error('no meeting is running');
}
$evtdir = nq_arg('evtdir');
nq_check_public_folder_name($evtdir);
$url = nat_granted_control($evtdir, nq_arg('from'));
if ($url === null) {
    nq_error('not authorized');
}
nq_ok($url);
