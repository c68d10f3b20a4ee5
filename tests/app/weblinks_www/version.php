<?php
// The newest-version query: answers only when the link carries the program's keys.
if (($_GET['agent'] ?? '') !== 'dravop' || ($_GET['locale'] ?? '') !== 'de_DE') {
    echo 'wrong query: ' . $_SERVER['QUERY_STRING'];
    exit;
}
echo '2.0.32.0';
