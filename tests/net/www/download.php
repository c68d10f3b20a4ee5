<?php
// Sends size=<n> bytes of the pattern byte(i) = i % 251. With stall=<s>, the
// first request sends half, then waits s seconds before the rest.
$size = (int)($_GET['size'] ?? 0);
$counter = __DIR__ . '/download.count';
$n = (int)@file_get_contents($counter) + 1;
file_put_contents($counter, $n);
$stall = $n == 1 ? (int)($_GET['stall'] ?? 0) : 0;
header('Content-Type: application/octet-stream');
header("Content-Length: $size");
$block = '';
for ($i = 0; $i < 251 * 65; $i++)
    $block .= chr($i % 251);
$sent = 0;
while ($sent < $size) {
    if ($stall && $sent >= intdiv($size, 2)) {
        flush();
        sleep($stall);
        $stall = 0;
    }
    $take = min(251 * 64, $size - $sent, $stall ? intdiv($size, 2) - $sent : PHP_INT_MAX);
    echo substr($block, $sent % 251, $take);
    $sent += $take;
}
