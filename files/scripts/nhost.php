<?php
// The host's page of a live meeting, reached through the meeting folder's stub
// "nhost.<ext>#vars=<file>": names the host and the meeting in its title (the
// program finds the host's window by that title) and says that the meeting
// viewer is not part of this site. The viewer parameter file carries the
// meeting password and is served by name wherever the access rules are not
// read, so its name travels after "#", which no browser sends and no server
// log keeps; the host is the one the meeting's host script names. The older
// form "?vars=<file>" still names the host through the file's MyID.
require_once __DIR__ . '/ninclude.php';

// The value of one key of the viewer parameter text; '' when missing.
function nhs_param($text, $key)
{
    foreach (explode('&', $text) as $pair) {
        $part = explode('=', $pair, 2);
        if (count($part) === 2 && $part[0] === $key) {
            return $part[1];
        }
    }
    return '';
}

// The meeting title of the folder's "nmeeting.xml"; '' when there is none.
function nhs_title($folder)
{
    $file = $folder . '/nmeeting.xml';
    if (!is_file($file) || is_link($file)) {
        return '';
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML((string)file_get_contents($file, false, null, 0, 1048576), LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if (!$ok) {
        return '';
    }
    foreach ($doc->getElementsByTagName('meeting') as $meeting) {
        return $meeting->getAttribute('title');
    }
    return '';
}

function nhs_html($text)
{
    return htmlspecialchars(preg_replace('/[\x00-\x1f\x7f]/', ' ', $text), ENT_QUOTES | ENT_HTML5, 'UTF-8');
}

$vars = nq_arg('vars');
if ($vars === '') {
    $meeting = nq_meeting_values();
    $hostId = $meeting === null ? '' : $meeting['hostId'];
} else {
    if (!preg_match('/^var[0-9a-f]{1,64}\.inf$/', $vars)) {
        nq_error('invalid parameter file', 404);
    }
    $file = nq_root() . '/' . $vars;
    if (!is_file($file) || is_link($file)) {
        nq_error('parameter file not found', 404);
    }
    $params = trim((string)file_get_contents($file, false, null, 0, 65536));
    $hostId = urldecode(nhs_param($params, 'MyID'));
}
$title = nhs_title(nq_root());
if (!nq_valid_id($hostId)) {
    $hostId = '';
}

header('Content-Type: text/html; charset=utf-8');
header('Cache-Control: no-store');
$heading = nhs_html($title) . ' - ' . nhs_html($hostId);
?>
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title><?php echo $heading; ?></title></head>
<body>
<h1><?php echo nhs_html($title); ?></h1>
<p>The meeting viewer is not included in this site: the meeting runs, and its
events are kept for the attendees and the recording.</p>
</body></html>
