<?php
// Registers the host who runs a meeting: writes the meeting's host script
// (nq_meeting_file: host id, key code and, for a meeting with registration, the
// registration flag), which the live scripts read as text. The key code is the
// host's secret for the meeting (39 to 64 digits: at least 128 random bits);
// the live scripts accept the host's requests only with it. Replies exactly "OK".
require_once __DIR__ . '/ninclude.php';

$dir = nq_arg('dir');
$hostId = nq_arg('hostId');
$keyCode = nq_arg('keyCode');

if (!preg_match('/^nmeetings\/mt[0-9a-f]{1,8}\/?$/', $dir)) {
    nq_error('invalid meeting folder');
}
if (!nq_valid_id($hostId)) {
    nq_error('invalid host id');
}
if (!preg_match('/^[0-9]{39,64}$/', $keyCode)) {
    nq_error('invalid key code');
}
// The sharing key (as long) lets the presenter the host grants, whose copy of
// the program reads it from the meeting's session file, share a screen into
// the meeting's event folder; nothing more.
$shareKey = nq_arg('shareKey');
if ($shareKey !== '' && !preg_match('/^[0-9]{39,64}$/', $shareKey)) {
    nq_error('invalid sharing key');
}
// The meeting's event folder: the only one into which the sharing key moves
// anything (one public folder name of the meeting folder).
$eventFolder = nq_arg('evtdir');
if ($eventFolder !== '') {
    nq_check_public_folder_name($eventFolder);
}
$ext = nq_arg('ext');
if ($ext !== '' && !preg_match('/^[A-Za-z0-9]{1,8}$/', $ext)) {
    nq_error('invalid extension');
}
$mode = nq_mode(nq_arg('mode'));

$folder = nq_existing(nq_parts($dir));
if ($folder === false || !is_dir($folder)) {
    nq_error('meeting folder not found');
}
nq_require_auth($folder);
// Files of the earlier names in the meeting folder take random ones.
nq_settle_keyed_files($folder);

$text = '<?php $hostId=' . var_export($hostId, true) . '; $keyCode=' . var_export($keyCode, true) . ';';
if ($shareKey !== '') {
    $text .= ' $shareKey=' . var_export($shareKey, true) . ';';
}
if ($eventFolder !== '') {
    $text .= ' $eventFolder=' . var_export($eventFolder, true) . ';';
}
if (nq_arg('registration') === '1') {
    $text .= " \$registration='1';";
}
nq_keyed_write($folder, 'nmhost', 'nq_is_meeting_file_text', $text . ' ?>', $mode);

// The host page of the meeting: a stub that runs the version folder's nhost
// (the folder of this script, beside the room folder).
$hostPage = 'nhost.' . ($ext === '' ? 'php' : $ext);
if (!file_exists($folder . '/' . $hostPage)) {
    $up = '../../../' . basename(__DIR__) . '/';
    nq_write_file($folder, $hostPage, "<?php require __DIR__ . '/" . $up . $hostPage . "'; ?>", null, $mode);
}
nq_ok();
