<?php
// Password check of a password-protected meeting, called through the meeting
// folder's stub with the password as the form field "password" of a POST (a
// query would put it into the server's access log). Answers "OK", a line feed
// and the meeting's event folder when the password is the meeting's, else
// "ERROR: wrong password". The event folder's name is random and only the
// private password file holds it, so nobody finds it without the password.
// The host gets the running meeting's event folder with his key instead
// ("key" in the body, "from" his id). The sharing key tells it nobody: the
// session file that carries it lies open, and the presenter the host granted
// gives the password as any attendee does.
require_once __DIR__ . '/ninclude.php';

// The sum of each UTF-16 code unit of the text times its position from 1, in
// 32-bit two's-complement arithmetic (the number in the file and folder names).
function npw_weighted_sum($text)
{
    $sum = 0;
    $position = 1;
    foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) as $c) {
        $b = array_values(unpack('C*', $c));
        $n = count($b);
        $code = $n === 1 ? $b[0] : ($n === 2 ? (($b[0] & 0x1F) << 6) | ($b[1] & 0x3F)
            : ($n === 3 ? (($b[0] & 0x0F) << 12) | (($b[1] & 0x3F) << 6) | ($b[2] & 0x3F)
            : (($b[0] & 0x07) << 18) | (($b[1] & 0x3F) << 12) | (($b[2] & 0x3F) << 6) | ($b[3] & 0x3F)));
        $units = $code < 0x10000 ? array($code)
            : array(0xD800 + (($code - 0x10000) >> 10), 0xDC00 + (($code - 0x10000) & 0x3FF));
        foreach ($units as $unit) {
            $sum = ($sum + $unit * $position++) & 0xFFFFFFFF;
        }
    }
    return $sum >= 0x80000000 ? $sum - 0x100000000 : $sum;
}

// The event folder of a password as meetings given one before folders were
// random name it: "evt", the sum, "_" and the UUID of the password.
function npw_legacy_folder($password)
{
    global $NQ_LEGACY_NAMESPACE;
    return 'evt' . npw_weighted_sum($password) . '_' . nq_uuid5(hex2bin($NQ_LEGACY_NAMESPACE), $password);
}

// The event folder that the password file's text gives for the password, or
// null. A file of today names a random folder with a salt and the UUID of the
// password in the salt; an older one names the folder derived from the
// password and nothing else.
function npw_folder_of($text, $password)
{
    $values = array();
    foreach (explode("\n", $text) as $line) {
        $pair = explode('=', $line, 2);
        if (count($pair) === 2) {
            $values[$pair[0]] = $pair[1];
        }
    }
    if (isset($values['salt'], $values['check'], $values['dir'])) {
        if (!preg_match('/^[0-9a-f]{32}$/', $values['salt']) || !preg_match('/^[0-9a-f]{32}$/', $values['check'])
            || !hash_equals($values['check'], nq_uuid5(hex2bin($values['salt']), $password))) {
            return null;
        }
        $folder = $values['dir'];
    } else {
        $folder = npw_legacy_folder($password);
        if (!hash_equals($text, 'dir=' . $folder)) {
            return null;
        }
    }
    return preg_match('/^evt[A-Za-z0-9_-]{0,61}$/', $folder) ? $folder : null;
}

// The event folder that the meeting's password file of the sum (see
// nq_password_file: written by the host's program; "pas<sum>.inf" from
// earlier versions) names for the password, or null: no other password leads
// to it, whatever its sum. Both are read whichever is there, and a sum
// without a file is checked alike, so that neither the reply nor its time
// tells a matching sum.
function npw_read_folder($sum, $password)
{
    // A missing file is read as the empty decoy and checked the same way.
    $text = nq_read_secret_file(nq_password_file(nq_root(), $sum), 4096);
    $old = nq_read_secret_file(nq_root() . '/pas' . $sum . '.inf', 4096);
    $found = npw_folder_of((string)nq_password_file_lines($text), $password);
    $oldFound = npw_folder_of((string)$old, $password);
    return $text !== false ? $found : ($old !== false ? $oldFound : null);
}

// The host's request: the running meeting's event folder. A sharing key
// without the password is refused alike.
if (nq_arg('password') === '' && (nq_arg('key') !== '' || nq_arg('share') !== '')) {
    $values = nq_meeting_values();
    $folder = nq_meeting_event_folder($values);
    if ($folder === null) {
        nq_error('not authorized');
    }
    nq_require_host_key($values, nq_arg('from'));
    nq_ok($folder);
}

$password = nq_arg('password');
if ($password === '' || strlen($password) > 4096 || !preg_match('//u', $password)) {
    nq_error('wrong password');
}
// Wrong passwords count as the client's guesses.
$sum = npw_weighted_sum($password);
$folder = null;
$right = nq_guess(function () use ($sum, $password, &$folder) {
    $folder = npw_read_folder($sum, $password);
    return $folder !== null;
});
if (!$right) {
    nq_error('wrong password');
}
// A folder an earlier version named after the password moves to a random name
// now (unless its meeting runs), and a file that nnewroom rewrote without the
// password gets a random salt: the reply names the folder as it is then.
// Only meeting folders hold such folders.
$legacySalt = "\nsalt=" . $NQ_LEGACY_NAMESPACE . "\n";
if (nq_room_folder() !== null && (nq_is_derived_event_folder($folder)
    || strpos((string)nq_password_file_lines(nq_read_secret_file(nq_password_file(nq_root(), $sum), 4096)),
        $legacySalt) !== false)) {
    nq_retire_derived_folders(nq_root(), $password);
    $folder = npw_read_folder($sum, $password);
    if ($folder === null) {
        nq_error('wrong password');
    }
}
nq_ok($folder);
