<?php
// Answers once the test's window was painted (its paint handler makes
// records/painted), or after 30 seconds without it: "painted" or "not painted".
$flag = __DIR__ . '/records/painted';
for ($i = 0; $i < 600 && !file_exists($flag); $i++)
    usleep(50000);
echo file_exists($flag) ? 'painted' : 'not painted';
