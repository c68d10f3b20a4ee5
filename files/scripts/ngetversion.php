<?php
// The version of the site's scripts, "%d.%d.%d.%d": the name of the version
// folder this script lives in. A room folder holds a copy with the number
// written in by the room's creation.
header('Content-Type: text/plain; charset=utf-8');
$name = basename(__DIR__);
echo preg_match('/^[0-9]{1,5}\.[0-9]{1,5}\.[0-9]{1,5}\.[0-9]{1,5}$/', $name) ? $name : '';
