<?php
// Poll script of a live meeting, called through the meeting folder's stub:
// counts the answers to the meeting's latest question in "<evtdir>/nevents.xml"
// and answers "total=<n>&a=<n>&b=<n>&c=<n>&d=<n>&e=<n>", or "ERROR: ...".
require_once __DIR__ . '/ninclude.php';

// The counts of the answers to the latest SendQuestion of the list text: one
// answer per sender, his last one; answers after an EndQuestion of that
// question, to another question or outside its answers are not counted.
function ngp_count($text)
{
    $counts = array(0, 0, 0, 0, 0);
    if ($text === '') {
        return $counts;
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML($text, LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if (!$ok || $doc->doctype !== null || $doc->documentElement === null) {
        nq_error('the event list is damaged');
    }
    $events = array();
    foreach ($doc->documentElement->childNodes as $node) {
        if ($node instanceof DOMElement && $node->tagName === 'event') {
            $events[] = $node;
        }
    }
    $start = -1;
    for ($i = count($events) - 1; $i >= 0; $i--) {
        if ($events[$i]->getAttribute('type') === 'SendQuestion') {
            $start = $i;
            break;
        }
    }
    if ($start < 0) {
        return $counts;
    }
    $question = $events[$start]->getElementsByTagName('question')->item(0);
    if ($question === null) {
        return $counts;
    }
    $questionId = $question->getAttribute('id');
    $answerCount = min(5, $question->getElementsByTagName('choice')->length);
    $last = array();
    for ($i = $start + 1; $i < count($events); $i++) {
        $type = $events[$i]->getAttribute('type');
        if ($type === 'EndQuestion') {
            break;
        }
        if ($type !== 'SendAnswer') {
            continue;
        }
        $answer = $events[$i]->getElementsByTagName('answer')->item(0);
        $from = $events[$i]->getAttribute('from');
        if ($answer === null || $from === '' || $answer->getAttribute('questionid') !== $questionId) {
            continue;
        }
        $choice = $answer->getAttribute('choice');
        if (preg_match('/^[0-9]$/', $choice) && (int)$choice < $answerCount) {
            $last[$from] = (int)$choice;
        }
    }
    foreach ($last as $choice) {
        $counts[$choice]++;
    }
    return $counts;
}

$evtdir = nq_arg('evtdir');
nq_check_folder_name($evtdir);
$dir = nq_existing(array($evtdir));
$text = '';
if ($dir !== false) {
    if (!is_dir($dir)) {
        nq_error('invalid name');
    }
    $file = $dir . '/nevents.xml';
    if (is_file($file)) {
        if (!nq_inside(realpath($file))) {
            nq_error('path leads out of the site folder');
        }
        // The event script appends under an exclusive lock: read a whole list.
        $h = @fopen($file, 'rb');
        if ($h === false || !flock($h, LOCK_SH)) {
            nq_error('cannot read the event list');
        }
        $text = stream_get_contents($h);
        flock($h, LOCK_UN);
        fclose($h);
        if ($text === false) {
            nq_error('cannot read the event list');
        }
    }
}
$c = ngp_count($text);
nq_text_reply();
echo 'total=' . array_sum($c) . '&a=' . $c[0] . '&b=' . $c[1] . '&c=' . $c[2] . '&d=' . $c[3] . '&e=' . $c[4];
