<?php
// A stand-in for the audio-conference provider's web service. Every request
// adds one line to queries.log: the query as PHP parsed it, as "key=value"
// pairs in their order, separated by tabs. The reply to an action ("request",
// "verify" or "delete") is the file <action>.txt, sent with the HTTP status
// in <action>.status when there is one.
$folder = __DIR__;
$pairs = array();
foreach ($_GET as $key => $value) {
    $pairs[] = $key . '=' . (is_string($value) ? $value : json_encode($value));
}
file_put_contents($folder . '/queries.log', implode("\t", $pairs) . "\n", FILE_APPEND | LOCK_EX);
header('Content-Type: text/plain; charset=utf-8');
foreach (array('request', 'verify', 'delete') as $action) {
    if (isset($_GET[$action]) && is_file($folder . '/' . $action . '.txt')) {
        if (is_file($folder . '/' . $action . '.status')) {
            http_response_code((int)file_get_contents($folder . '/' . $action . '.status'));
        }
        readfile($folder . '/' . $action . '.txt');
        exit;
    }
}
http_response_code(400);
echo 'ERROR unknown action';
