<?php
// The attendee's entry to a room: "nlogin.<ext>?id=<meeting id>" from the room
// page's meeting list, or the room page's form (fields id and errmessage).
// A meeting of the room leads to its page; an unknown or malformed id shows the
// room page again with the form's message. Required by the room folder's
// "nlogin.<ext>", so the site folder is the room folder. Writes nothing.
require_once __DIR__ . '/ninclude.php';

function nq_login_value($key)
{
    foreach (array($_POST, $_GET) as $source) {
        if (isset($source[$key]) && is_string($source[$key])) {
            return $source[$key];
        }
    }
    return '';
}

$id = trim(nq_login_value('id'));
if (preg_match('/^[0-9]{1,9}$/', $id)) {
    $folder = sprintf('nmeetings/mt%x', (int)$id);
    $real = nq_existing(nq_parts($folder));
    if ($real !== false && is_dir($real) && is_file($real . '/nmeeting.xml')) {
        header('Cache-Control: no-store');
        header('Location: ' . $folder . '/', true, 302);
        exit;
    }
}

// The message comes from the page's own form; it is shown as text only.
$message = nq_login_value('errmessage');
if ($message === '' || strlen($message) > 500 || !preg_match('//u', $message)) {
    $message = 'Invalid meeting ID';
}
$text = htmlspecialchars($message, ENT_QUOTES | ENT_HTML5, 'UTF-8');

$page = null;
foreach (array('index.html', 'index.htm') as $name) {
    $file = nq_existing(array($name));
    if ($file !== false && is_file($file)) {
        $page = @file_get_contents($file, false, null, 0, 4 << 20);
        break;
    }
}
header('Content-Type: text/html; charset=utf-8');
header('Cache-Control: no-store');
if (is_string($page) && strpos($page, '<!--MESSAGE-->') !== false) {
    echo str_replace('<!--MESSAGE-->', $text, $page);
} else {
    echo "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" . $text . "</title></head>\n"
        . '<body><p>' . $text . "</p></body></html>\n";
}
