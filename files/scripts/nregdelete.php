<?php
// Deletes registrations from a meeting's list on the host's request, called
// through the meeting folder's stub with the room's id and code. The body
// (text, UTF-8) names one registration a line: "<submittime>\t<email>\t<fullname>".
// The list is changed under the registration script's lock, so that a
// registration arriving meanwhile stays. Answers "OK\n<deleted>\n<left>";
// a list left empty is removed.
require_once __DIR__ . '/ninclude.php';

if (!nq_room_authorized()) {
    nq_error('not authorized');
}
$body = nq_request_body(1048576);
if ($body === false || !preg_match('//u', $body)) {
    nq_error('invalid request');
}
$wanted = array();
foreach (preg_split('/\r?\n/', $body) as $line) {
    if ($line === '') {
        continue;
    }
    $fields = explode("\t", $line);
    if (count($fields) !== 3 || !preg_match('/^[0-9]{0,20}$/', $fields[0])) {
        nq_error('invalid request');
    }
    $wanted[] = $fields;
}

$folder = nq_root() . '/nregistrations';
if (is_link($folder) || !is_dir($folder)) {
    nq_ok("0\n0");
}
$lock = @fopen($folder . '/.nlock', 'c');
if ($lock === false || !flock($lock, LOCK_EX)) {
    nq_error('cannot lock the registration list');
}
$found = glob($folder . '/*.xml');
$file = $found ? $found[0] : null;
if ($file === null || is_link($file)) {
    nq_ok("0\n0");
}
$doc = new DOMDocument();
$previous = libxml_use_internal_errors(true);
$loaded = $doc->loadXML((string)file_get_contents($file), LIBXML_NONET);
libxml_clear_errors();
libxml_use_internal_errors($previous);
if (!$loaded || $doc->doctype !== null || $doc->documentElement === null
    || $doc->documentElement->nodeName !== 'registrationlist') {
    nq_error('the registration list is damaged');
}
$doc->encoding = 'UTF-8';
$list = $doc->documentElement;
$entries = array();
foreach ($list->childNodes as $child) {
    if ($child instanceof DOMElement && $child->nodeName === 'registration') {
        $entries[] = $child;
    }
}
// The program reads the list with white space collapsed ("Anna  Berg" comes
// back as "Anna Berg"): names and addresses are compared as it reads them.
function nrd_collapsed($text)
{
    return trim(preg_replace('/[\x01-\x20]+/', ' ', $text), ' ');
}
// Each line deletes the first registration it matches that no earlier line took.
$deleted = 0;
foreach ($wanted as $w) {
    foreach ($entries as $i => $entry) {
        if ($entry->getAttribute('submittime') === $w[0]
            && nrd_collapsed($entry->getAttribute('email')) === nrd_collapsed($w[1])
            && nrd_collapsed($entry->getAttribute('fullname')) === nrd_collapsed($w[2])) {
            // Its line goes with it: the line end and indent before it.
            $before = $entry->previousSibling;
            if ($before instanceof DOMText && trim($before->data) === '') {
                $list->removeChild($before);
            }
            $list->removeChild($entry);
            unset($entries[$i]);
            $deleted++;
            break;
        }
    }
}
if ($deleted > 0) {
    $ok = count($entries) ? nq_replace_file($folder, basename($file), $doc->saveXML($list) . "\n") : @unlink($file);
    if (!$ok) {
        nq_error('cannot write the registration list');
    }
}
flock($lock, LOCK_UN);
fclose($lock);
nq_ok($deleted . "\n" . count($entries));
