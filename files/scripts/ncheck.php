<?php
// Tells the program that PHP runs, with the two upload limits in PHP's own
// notation ("8M", "512K", "1G" or a number of bytes).
header('Content-Type: text/plain; charset=utf-8');
echo "OK\n";
echo 'upload_max_filesize=' . ini_get('upload_max_filesize') . "\n";
echo 'post_max_size=' . ini_get('post_max_size') . "\n";
