<?php
// Records what each request brought (method, query, headers, raw body) under
// records/<n>.*, then answers as the query asks: sleep=<s> for the first
// slowfirst=<k> requests (default 1), status=<code>, reply=<text>.
$dir = __DIR__ . '/records';
@mkdir($dir);
$n = (int)@file_get_contents("$dir/count") + 1;
file_put_contents("$dir/count", $n);
file_put_contents("$dir/$n.method", $_SERVER['REQUEST_METHOD']);
file_put_contents("$dir/$n.query", $_SERVER['QUERY_STRING'] ?? '');
$headers = '';
foreach (getallheaders() as $name => $value)
    $headers .= "$name: $value\n";
file_put_contents("$dir/$n.headers", $headers);
file_put_contents("$dir/$n.body", file_get_contents('php://input'));
if (isset($_GET['sleep']) && $n <= (int)($_GET['slowfirst'] ?? 1))
    sleep((int)$_GET['sleep']);
http_response_code((int)($_GET['status'] ?? 200));
echo $_GET['reply'] ?? 'OK';
