<?php
// The caller's address as the server sees it.
header('Content-Type: text/plain; charset=utf-8');
echo isset($_SERVER['REMOTE_ADDR']) ? preg_replace('/[^0-9A-Fa-f:.]/', '', $_SERVER['REMOTE_ADDR']) : '';
