<?php
// Password check of a password-protected meeting, called through the meeting
// folder's stub with the password as the form field "password" of a POST (a
// query would put it into the server's access log). Answers "OK", a line feed
// and the meeting's event folder when the password is the meeting's, else
// "ERROR: wrong password". The event folder's name holds a part derived from
// the password, so that nobody finds it without the password.
require_once __DIR__ . '/ninclude.php';

// The namespace of the folder part: the name-based UUID (SHA-1) of the
// password in it, as the program makes it.
$NPW_NAMESPACE = '058a6bab4f6c4024a9887c8c356e6a53';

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

// The event folder of a password: "evt", the sum, "_" and the hexadecimal
// name-based UUID (version 5) of the password.
function npw_event_folder($password)
{
    global $NPW_NAMESPACE;
    $hash = substr(sha1(hex2bin($NPW_NAMESPACE) . $password, true), 0, 16);
    $hash[6] = chr((ord($hash[6]) & 0x0F) | 0x50);
    $hash[8] = chr((ord($hash[8]) & 0x3F) | 0x80);
    return 'evt' . npw_weighted_sum($password) . '_' . bin2hex($hash);
}

$password = isset($_POST['password']) && is_string($_POST['password']) ? $_POST['password'] : '';
if ($password === '' || strlen($password) > 4096 || !preg_match('//u', $password)) {
    nq_error('wrong password');
}
$folder = npw_event_folder($password);
// The password file of the meeting ("pas<sum>.inf", written by the host's
// program) names the folder of the meeting's password: no other password
// leads to it, whatever its sum. A sum without a file is checked alike, so
// that neither the reply nor its time tells a matching sum; wrong passwords
// count as the client's guesses.
$file = nq_root() . '/pas' . npw_weighted_sum($password) . '.inf';
$right = nq_guess(function () use ($file, $folder) {
    $text = nq_read_secret_file($file, 4096);
    $same = hash_equals(hash('sha256', (string)$text), hash('sha256', 'dir=' . $folder));
    return $text !== false && $same;
});
if (!$right) {
    nq_error('wrong password');
}
nq_ok($folder);
