<?php
// The server's time: seconds since 1970 as a decimal number.
header('Content-Type: text/plain; charset=utf-8');
echo time();
