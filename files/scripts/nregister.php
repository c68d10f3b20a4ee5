<?php
// Registration script of a meeting, the target of its registration page's form,
// called through the meeting folder's stub. Appends one "registration" to the
// meeting's list "nregistrations/nreg_<random>.xml" and answers a page with the
// form's message for success or failure.
require_once __DIR__ . '/ninclude.php';

// Bounds of a public form.
$NRG_MAX_FIELDS = 32;
$NRG_MAX_VALUE = 1024;
$NRG_MAX_REGISTRATIONS = 2000;
// The list is read whole by an XML parser that refuses a document above 10 MB
// and written back from memory: its bytes are bounded below that, so that long
// fields cannot make the list unreadable for the next registrant and the host.
$NRG_MAX_LIST_BYTES = 8388608;
// One client holds at most this part of the places left, at each level of its
// networks (nq_client_networks), and always one while any is left: an office
// registers its people, and nobody fills the meeting from one address, one
// subscriber's many addresses or one /24.
$NRG_CLIENT_PART = 16;
// Names the list's own attributes use, and "xmlns", which XML reads as a
// namespace declaration, not a value; and the form's message fields, which
// are never stored as fields.
$NRG_RESERVED = array('submittime', 'meetingtime', 'xmlns');
$NRG_MESSAGES = array('okmessage', 'errmessage', 'returnmessage', 'incompletemessage');
$NRG_REQUIRED = array('email', 'fullname');

// A message of the form: its text escaped, with only line breaks kept as markup.
function nrg_message($name, $default)
{
    $v = isset($_POST[$name]) && is_string($_POST[$name]) ? $_POST[$name] : '';
    if ($v === '' || strlen($v) > 4096 || !preg_match('//u', $v)) {
        $v = $default;
    }
    return preg_replace('/&lt;br\s*\/?&gt;/i', '<br>', htmlspecialchars($v, ENT_QUOTES | ENT_HTML5, 'UTF-8'));
}

function nrg_page($message, $ok)
{
    if (!headers_sent()) {
        http_response_code($ok ? 200 : 400);
        header('Content-Type: text/html; charset=utf-8');
        header('Cache-Control: no-store');
    }
    $back = $ok ? '' : '<p><a href="javascript:history.back()">' . nrg_message('returnmessage', 'Return') . '</a></p>';
    echo "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Registration</title></head><body>\n<p>"
        . $message . "</p>\n" . $back . "</body></html>\n";
    exit;
}

function nrg_fail($detail = '')
{
    nrg_page(nrg_message('errmessage', "Couldn't submit meeting registration.")
        . ($detail === '' ? '' : ' ' . htmlspecialchars($detail, ENT_QUOTES | ENT_HTML5, 'UTF-8')), false);
}

// The registrations each client network made, kept beside the list under its
// lock: array(file, counts by client key). Under "list" it also keeps the
// number of registrations the list held when this script last read or wrote
// it, with the list's stamp (nrg_list_stamp).
function nrg_read_clients($folder)
{
    $found = glob($folder . '/nclients_*.json');
    $file = $found ? $found[0] : $folder . '/' . nq_random_name('nclients_', '.json');
    $counts = $found && !is_link($file) ? json_decode((string)@file_get_contents($file), true) : null;
    return array($file, is_array($counts) ? $counts : array());
}

// What tells one version of the list from another: its size, file and time
// (every write renames a new file over it).
function nrg_list_stamp($file)
{
    clearstatcache(true, $file);
    $stat = @stat($file);
    return $stat === false ? array(0, 0, 0) : array((int)$stat['size'], (int)$stat['ino'], (int)$stat['mtime']);
}

// The number of registrations of the list, when the record holds it for the
// list as it is now; null when the list must be counted.
function nrg_known_count($clients, $file)
{
    if (!isset($clients['list'][0], $clients['list'][1]) || !is_array($clients['list'][1])) {
        return null;
    }
    return $clients['list'][1] === nrg_list_stamp($file) ? (int)$clients['list'][0] : null;
}

// True when the client may take one more of the places left, and a
// registration of $bytes more of the list's bytes left: at each level of its
// networks at most a part of either, and always one registration while it
// fits. The bytes a client's registrations take are counted beside their
// number, under its key with the prefix "b".
function nrg_client_may_register($counts, $left, $bytes, $bytesLeft)
{
    global $NRG_CLIENT_PART;
    foreach (nq_client_keys() as $key) {
        $held = isset($counts[$key]) ? (int)$counts[$key] : 0;
        $heldBytes = isset($counts['b' . $key]) ? (int)$counts['b' . $key] : 0;
        if ($held >= max(1, intdiv($left, $NRG_CLIENT_PART))
            || ($held > 0 && $heldBytes + $bytes > intdiv($bytesLeft, $NRG_CLIENT_PART))) {
            return false;
        }
    }
    return true;
}

// Checks the registration against the places and bytes left of a list of
// $count registrations and $listBytes bytes; refuses with the form's page.
function nrg_check_room($clients, $count, $bytes, $listBytes)
{
    global $NRG_MAX_REGISTRATIONS, $NRG_MAX_LIST_BYTES;
    $bytesLeft = $NRG_MAX_LIST_BYTES - $listBytes;
    if ($count >= $NRG_MAX_REGISTRATIONS || $bytes > $bytesLeft) {
        nrg_fail('The meeting has no more places.');
    }
    if (!nrg_client_may_register($clients, $NRG_MAX_REGISTRATIONS - $count, $bytes, $bytesLeft)) {
        nrg_fail('Too many registrations from this address.');
    }
}

// Writes the record of the registrations per client network.
function nrg_write_clients($folder, $clientsFile, $clients)
{
    if (!nq_replace_file($folder, basename($clientsFile), json_encode($clients))) {
        error_log('nregister: cannot write the registrations per address');
    }
}

// The meeting's file: its start in seconds (-1 when not set) and whether it takes registrations.
function nrg_meeting()
{
    $file = nq_root() . '/nmeeting.xml';
    if (!is_file($file) || filesize($file) > 1048576) {
        return null;
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML((string)file_get_contents($file), LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if (!$ok || $doc->doctype !== null || $doc->documentElement === null) {
        return null;
    }
    $list = $doc->getElementsByTagName('meeting');
    if (!$list->length) {
        return null;
    }
    $meeting = $list->item(0);
    $start = -1;
    foreach ($meeting->getElementsByTagName('time') as $time) {
        if ($time->hasAttribute('start')) {
            $start = (int)$time->getAttribute('start');
        }
        break;
    }
    return array('start' => $start, 'closed' => $meeting->getAttribute('registration') === '1');
}

if ($_SERVER['REQUEST_METHOD'] !== 'POST') {
    nrg_fail();
}
$meeting = nrg_meeting();
if ($meeting === null) {
    nrg_fail('The meeting does not exist.');
}
if ($meeting['closed']) {
    nrg_fail('Registration for this meeting is closed.');
}

$fields = array();
foreach ($_POST as $name => $value) {
    $name = (string)$name;
    if (in_array($name, $NRG_MESSAGES, true)) {
        continue;
    }
    if (!preg_match('/^[a-z0-9_]{1,32}$/', $name) || in_array($name, $NRG_RESERVED, true) || !is_string($value)
        || strlen($value) > $NRG_MAX_VALUE || !preg_match('//u', $value) || count($fields) >= $NRG_MAX_FIELDS) {
        nrg_fail();
    }
    $fields[$name] = trim(nq_xml_chars(preg_replace('/[\x00-\x1f\x7f]+/', ' ', $value)));
}
foreach ($NRG_REQUIRED as $name) {
    if (!isset($fields[$name]) || $fields[$name] === '') {
        nrg_page(nrg_message('incompletemessage', 'Missing required field:') . ' '
            . htmlspecialchars($name, ENT_QUOTES | ENT_HTML5, 'UTF-8'), false);
    }
}

// The registration as the list will hold it, and the bytes it adds there.
$entryDoc = new DOMDocument('1.0', 'UTF-8');
$entry = $entryDoc->createElement('registration');
$entry->setAttribute('submittime', (string)time());
if ($meeting['start'] > 0) {
    $entry->setAttribute('meetingtime', (string)$meeting['start']);
}
foreach ($fields as $field => $value) {
    $entry->setAttribute($field, $value);
}
$bytes = strlen($entryDoc->saveXML($entry)) + 2;

$folder = nq_private_folder(nq_root(), 'nregistrations');
$lock = $folder === null ? false : @fopen($folder . '/.nlock', 'c');
if ($lock === false || !flock($lock, LOCK_EX)) {
    nrg_fail();
}
$found = glob($folder . '/*.xml');
$name = $found ? basename($found[0]) : nq_random_name('nreg_', '.xml');
$file = $folder . '/' . $name;
$listBytes = $found ? (int)filesize($file) : strlen("<registrationlist>\n</registrationlist>\n");
list($clientsFile, $clients) = nrg_read_clients($folder);
// A registration that the count or the bytes already refuse is refused
// without reading the list (up to its bound of bytes, under the lock).
$known = $found ? nrg_known_count($clients, $file) : 0;
if ($bytes > $NRG_MAX_LIST_BYTES - $listBytes || $known !== null) {
    nrg_check_room($clients, (int)$known, $bytes, $listBytes);
}
$doc = new DOMDocument('1.0', 'UTF-8');
$previous = libxml_use_internal_errors(true);
$loaded = false;
if (is_file($file) && !is_link($file)) {
    $loaded = $doc->loadXML((string)file_get_contents($file), LIBXML_NONET);
}
libxml_clear_errors();
libxml_use_internal_errors($previous);
if ($found && (!$loaded || $doc->doctype !== null || $doc->documentElement === null
    || $doc->documentElement->nodeName !== 'registrationlist')) {
    // A damaged list is left for the host to see, not replaced.
    nrg_fail();
}
// Written back as UTF-8 text, not as character references.
$doc->encoding = 'UTF-8';
if (!$found) {
    $doc->appendChild($doc->createElement('registrationlist'));
}
$list = $doc->documentElement;
$count = 0;
foreach ($list->childNodes as $child) {
    $count += $child->nodeType === XML_ELEMENT_NODE ? 1 : 0;
}
if ($known === null && $found) {
    // Counted once for this version of the list: the next registrations
    // that it refuses are refused without reading it.
    $clients['list'] = array($count, nrg_list_stamp($file));
    nrg_write_clients($folder, $clientsFile, $clients);
}
nrg_check_room($clients, $count, $bytes, $listBytes);
$list->appendChild($doc->createTextNode("\t"));
$list->appendChild($doc->importNode($entry, true));
$list->appendChild($doc->createTextNode("\n"));
$ok = nq_replace_file($folder, $name, $doc->saveXML($list) . "\n");
if ($ok) {
    foreach (nq_client_keys() as $key) {
        $clients[$key] = (isset($clients[$key]) ? (int)$clients[$key] : 0) + 1;
        $clients['b' . $key] = (isset($clients['b' . $key]) ? (int)$clients['b' . $key] : 0) + $bytes;
    }
    $clients['list'] = array($count + 1, nrg_list_stamp($file));
    nrg_write_clients($folder, $clientsFile, $clients);
}
flock($lock, LOCK_UN);
fclose($lock);
if (!$ok) {
    nrg_fail();
}
nrg_page(nrg_message('okmessage', 'Your registration has been completed.'), true);
