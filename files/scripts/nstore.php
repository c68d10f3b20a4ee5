<?php
// A store of small records by key in one folder, for the state of a live
// meeting that grows with its attendees (the attendee index, the poll count):
// open, get, set, flush. Included by the scripts that keep such state; it
// does nothing when requested on its own. The caller holds the lock that
// orders the store's readers and writers.
//
// A record lies in the bucket file "<kind><hhh>.json" named by three hex
// digits of a digest of its kind and key keyed with the store's own random
// secret ("nkey.txt", in the folder of a random name that only the scripts
// read): keys come from senders, who could otherwise choose ids that pile
// into one bucket, which every post that touches it would read and write
// whole. A bucket also holds at most $NST_BUCKET_KEYS keys. Beside the
// buckets a store keeps whole files of its own (a head, limits).
//
// A flush also carries changes in place of files outside the store's folder
// (nst_change: the meeting log, in a folder the caller names when it opens
// the store), so that a post's change of the log and of its index is one.
//
// The redo record "nredo.jnl" is the one way a flush that writes more than one
// file, or any file in place, is made whole: every file's new text (or change
// in place) is written into it first, then the files. A request stopped
// between two of those writes leaves a whole record, which the next writer
// applies (and readers read through), or one not marked whole, written before
// any file, which is dropped: the record's first byte is "1" when it is whole
// and not yet applied, "0" otherwise, and a record without its closing line
// feed or that does not parse is cut short. It is rewritten in place, never
// emptied: ext4 writes a file out at once when it is closed after being cut to
// nothing and written again, a wait on the disk that every post would pay. A
// record that cannot be applied stays: readers and the writer read through
// it, the store reads as having no head ("head.json"), so that its owner makes
// its index anew, and the writer's flush takes the record's files along into
// its own record, so that no file is left of the one and the other.

// Keys in a bucket: 5,000 keys of a meeting spread by a keyed digest over
// 4,096 buckets put a few in each; this many in one would take an outsider
// who knows the secret.
$NST_BUCKET_KEYS = 32;

// Opens the store of folder $dir: for a writer ($writer), the folder and its
// secret are made when missing, a pending redo record is applied, and the
// buckets of a folder of an earlier version (placed by an unkeyed digest) are
// placed anew. A reader of a store without a secret reads the earlier
// version's places. The store (an array), or null when a writer cannot have
// its folder.
// $places names the folders outside the store whose files a flush may change
// in place (folder key => path; see nst_change).
function nst_open($dir, $writer, $places = array())
{
    $store = array('dir' => $dir, 'writer' => $writer, 'secret' => null, 'buckets' => array(), 'changed' => array(),
        'files' => array(), 'edits' => array(), 'redo' => array(), 'places' => $places, 'failed' => false);
    if ($writer) {
        $parent = dirname($dir);
        if (nq_private_folder($parent, basename($dir)) === null) {
            return null;
        }
    }
    $store['redo'] = nst_read_redo($dir);
    if ($writer && count($store['redo'])) {
        if (nst_write_files($store, $store['redo'])) {
            nst_end_redo($dir);
            $store['redo'] = array();
        } else {
            error_log('cannot apply the redo record of ' . $dir);
            $store['failed'] = true;
        }
    }
    $secret = trim((string)nst_file_text($store, 'nkey.txt'));
    if (preg_match('/^[0-9a-f]{64}$/', $secret)) {
        $store['secret'] = $secret;
    } elseif ($writer && !nst_make_secret($store)) {
        return null;
    }
    return $store;
}

// Gives a writer's store a new secret and moves the buckets it finds (an
// earlier version's, by the unkeyed digest) to their keyed places, all in one
// flush; false on failure.
function nst_make_secret(&$store)
{
    $old = array();
    foreach ((array)glob($store['dir'] . '/*.json') as $file) {
        $name = basename($file);
        if (nst_is_bucket($name) && !is_link($file)) {
            $bucket = json_decode((string)@file_get_contents($file), true);
            $old[$name] = is_array($bucket) ? $bucket : array();
            nst_put_file($store, $name, null);
            $store['buckets'][$name] = array();
        }
    }
    $store['secret'] = bin2hex(random_bytes(32));
    nst_put_file($store, 'nkey.txt', $store['secret']);
    foreach ($old as $name => $bucket) {
        foreach ($bucket as $key => $value) {
            nst_place($store, $name[0], (string)$key, $value);
        }
    }
    return nst_flush($store);
}

// True for the name of a bucket file: a kind's letter and three hexadecimal
// digits ("head.json", a file of the store, has that form too).
function nst_is_bucket($name)
{
    return $name !== 'head.json' && preg_match('/^[a-z][0-9a-f]{3}\.json$/', $name) === 1;
}

// The bucket file name of a key.
function nst_bucket($store, $kind, $key)
{
    $text = $kind . "\n" . $key;
    $digest = $store['secret'] === null ? hash('sha256', $text) : hash_hmac('sha256', $text, $store['secret']);
    return $kind . substr($digest, 0, 3) . '.json';
}

// The bucket named $name, read once per request (through a pending redo record).
function &nst_load(&$store, $name)
{
    if (!isset($store['buckets'][$name])) {
        $text = nst_file_text($store, $name);
        $bucket = $text === null ? null : json_decode($text, true);
        $store['buckets'][$name] = is_array($bucket) ? $bucket : array();
    }
    return $store['buckets'][$name];
}

// The text of one of the store's files as a reader sees it, or null when
// missing. A store whose redo record could not be applied has no head.
function nst_file_text($store, $name)
{
    if ($store['failed'] && $name === 'head.json') {
        return null;
    }
    if (array_key_exists($name, $store['redo']) && !is_array($store['redo'][$name])) {
        return $store['redo'][$name];
    }
    $file = $store['dir'] . '/' . $name;
    if (is_link($file) || !is_file($file)) {
        return null;
    }
    $text = @file_get_contents($file);
    return $text === false ? null : $text;
}

// The value kept for the key, or null.
function nst_get(&$store, $kind, $key)
{
    $bucket = &nst_load($store, nst_bucket($store, $kind, $key));
    return array_key_exists($key, $bucket) ? $bucket[$key] : null;
}

// True when the key has a value or its bucket has room for one.
function nst_has_room(&$store, $kind, $key)
{
    global $NST_BUCKET_KEYS;
    $bucket = &nst_load($store, nst_bucket($store, $kind, $key));
    return array_key_exists($key, $bucket) || count($bucket) < $NST_BUCKET_KEYS;
}

// Sets (or, for null, removes) the key's value, written by nst_flush; false
// when a new key finds its bucket full.
function nst_set(&$store, $kind, $key, $value)
{
    if (nst_get($store, $kind, $key) === $value) {
        return true;
    }
    if ($value !== null && !nst_has_room($store, $kind, $key)) {
        return false;
    }
    nst_place($store, $kind, $key, $value);
    return true;
}

function nst_place(&$store, $kind, $key, $value)
{
    $name = nst_bucket($store, $kind, $key);
    $bucket = &nst_load($store, $name);
    if ($value === null) {
        unset($bucket[$key]);
    } else {
        $bucket[$key] = $value;
    }
    $store['changed'][$name] = true;
}

// Removes the keys of the bucket of the key given whose values $gone names
// (a function of a value), written by nst_flush.
function nst_drop(&$store, $kind, $key, $gone)
{
    $name = nst_bucket($store, $kind, $key);
    $bucket = &nst_load($store, $name);
    foreach ($bucket as $k => $value) {
        if ($gone($value)) {
            unset($bucket[$k]);
            $store['changed'][$name] = true;
        }
    }
}

// Every key of a kind in the store with its value (reads every bucket of the kind).
function nst_entries(&$store, $kind)
{
    $entries = array();
    foreach (nst_bucket_names($store, $kind) as $name) {
        $entries += nst_load($store, $name);
    }
    return $entries;
}

// The names of the bucket files of a kind, on disk or changed in this request.
function nst_bucket_names($store, $kind)
{
    $names = array();
    foreach ((array)glob($store['dir'] . '/' . $kind . '*.json') as $file) {
        $names[basename($file)] = true;
    }
    foreach (array_keys($store['redo'] + $store['buckets']) as $name) {
        $names[(string)$name] = true;
    }
    return array_values(array_filter(array_keys($names), function ($name) use ($kind) {
        return $name[0] === $kind && nst_is_bucket($name);
    }));
}

// Removes every key of the kinds in $kinds, written by nst_flush.
function nst_clear(&$store, $kinds)
{
    foreach ($kinds as $kind) {
        foreach (nst_bucket_names($store, $kind) as $name) {
            $store['buckets'][$name] = array();
            $store['changed'][$name] = true;
        }
    }
}

// Drops what this request read and changed and has not written.
function nst_discard(&$store)
{
    $store['buckets'] = array();
    $store['changed'] = array();
    $store['files'] = array();
    $store['edits'] = array();
}

// A whole file of the store ($text, or null to remove it), written by nst_flush.
function nst_put_file(&$store, $name, $text)
{
    $store['files'][$name] = $text;
}

// A change in place of the file "<place>/<name>" of a folder named at
// nst_open, written by nst_flush (always through the redo record): the file is
// cut to $cut bytes, then each piece of $pieces (array(offset, text)) is
// written in order. A file that is not there is left so: nothing is changed.
function nst_change(&$store, $name, $cut, $pieces)
{
    $store['edits'][$name] = array('cut' => (int)$cut, 'at' => $pieces);
}

// Reads one of the store's own files (nst_put_file): its text, or null.
function nst_get_file($store, $name)
{
    return array_key_exists($name, $store['files']) ? $store['files'][$name] : nst_file_text($store, $name);
}

// Writes what changed: the buckets, the files and the changes in place; false
// when one could not be written (those written stay, and so does the redo
// record that names them all). Each text is made when it is written, in the
// redo record and then in its file, so that a flush of a whole index (made
// anew, or placed anew) holds one bucket's text at a time.
function nst_flush(&$store)
{
    if ($store['failed']) {
        // The files of a record that could not be applied go again, with this
        // flush's own (its changes in place were made anew by the owner).
        foreach ($store['redo'] as $name => $text) {
            if (!is_array($text) && !isset($store['changed'][$name]) && !array_key_exists($name, $store['files'])) {
                $store['files'][$name] = $text;
            }
        }
    }
    $names = array_keys($store['files'] + $store['changed'] + $store['edits']);
    $ok = true;
    if (count($names) && nq_private_folder(dirname($store['dir']), basename($store['dir'])) === null) {
        $ok = false;
    } elseif (count($names) === 1 && !count($store['edits']) && !$store['failed']) {
        $ok = nst_write_file($store, (string)$names[0], nst_flushed_text($store, $names[0]));
    } elseif (count($names)) {
        $ok = nst_write_redo($store, $names);
        foreach ($ok ? $names : array() as $name) {
            $ok = nst_write_file($store, (string)$name, nst_flushed_text($store, $name)) && $ok;
        }
        if ($ok) {
            nst_end_redo($store['dir']);
            $store['redo'] = array();
            $store['failed'] = false;
        }
    }
    $store['changed'] = array();
    $store['files'] = array();
    $store['edits'] = array();
    return $ok;
}

// The text a flush writes for one of its files (null: the file is removed;
// false: it cannot be encoded; an array: a change in place, see nst_change).
function nst_flushed_text($store, $name)
{
    if (isset($store['edits'][$name])) {
        return $store['edits'][$name];
    }
    if (!isset($store['changed'][$name])) {
        return $store['files'][$name];
    }
    $bucket = $store['buckets'][$name];
    return count($bucket) ? json_encode($bucket, JSON_INVALID_UTF8_SUBSTITUTE) : null;
}

// Writes (or removes, for null, or changes in place) each file of $files
// (name => text) of the store; false when one failed.
function nst_write_files($store, $files)
{
    $ok = true;
    foreach ($files as $name => $text) {
        $ok = nst_write_file($store, (string)$name, $text) && $ok;
    }
    return $ok;
}

// Writes (or removes, for null, or changes in place, for an array) one file of
// the store: one of its own folder, or "<place>/<name>" of a folder named at
// nst_open; a redo record names no other.
function nst_write_file($store, $name, $text)
{
    $file = nst_file_path($store, $name);
    if ($text === false || $file === null) {
        return false;
    }
    if (is_array($text)) {
        return nst_write_in_place($file, $text);
    }
    return $text === null ? (!file_exists($file) || @unlink($file)) : nst_rewrite(dirname($file), basename($file), $text);
}

// The path of a file a flush may write, or null.
function nst_file_path($store, $name)
{
    if (preg_match('/^[a-z][a-z0-9_]*\.(json|txt)$/', $name)) {
        return $store['dir'] . '/' . $name;
    }
    if (preg_match('/^([a-z]+)\/([A-Za-z0-9_-][A-Za-z0-9_.-]*)$/', $name, $m) && isset($store['places'][$m[1]])) {
        return $store['places'][$m[1]] . '/' . $m[2];
    }
    return null;
}

// Makes a change in place (see nst_change) of a file; false on failure. A file
// that is not there has nothing to change.
function nst_write_in_place($file, $change)
{
    if (!is_link($file) && !file_exists($file)) {
        return true;
    }
    if (!isset($change['cut'], $change['at']) || !is_int($change['cut']) || !is_array($change['at'])) {
        return false;
    }
    $h = is_link($file) || !is_file($file) ? false : @fopen($file, 'r+b');
    if ($h === false) {
        return false;
    }
    $ok = ftruncate($h, $change['cut']);
    foreach ($change['at'] as $piece) {
        $ok = $ok && isset($piece[0], $piece[1]) && is_int($piece[0]) && is_string($piece[1])
            && fseek($h, $piece[0]) === 0 && fwrite($h, $piece[1]) === strlen($piece[1]);
    }
    $ok = $ok && fflush($h);
    return fclose($h) && $ok;
}

// The files a whole pending redo record names (name => text or null); empty
// when there is none.
function nst_read_redo($dir)
{
    $file = $dir . '/nredo.jnl';
    $h = is_link($file) ? false : @fopen($file, 'rb');
    if ($h === false) {
        return array();
    }
    $text = fread($h, 1) === '1' ? (string)stream_get_contents($h) : '';
    fclose($h);
    // A record cut short (no closing line feed, or not whole JSON) is dropped.
    $files = substr($text, -1) === "\n" ? json_decode($text, true) : null;
    return is_array($files) ? $files : array();
}

// Writes the redo record of the files $names of a flush, a JSON object of
// their texts and a line feed, then marks it whole; false on failure.
function nst_write_redo($store, $names)
{
    $file = $store['dir'] . '/nredo.jnl';
    $h = is_link($file) ? false : @fopen($file, 'c');
    if ($h === false) {
        return false;
    }
    $ok = fwrite($h, '0') === 1;
    $separator = '{';
    foreach ($names as $name) {
        $text = nst_flushed_text($store, $name);
        $piece = $text === false ? false : json_encode((string)$name) . ':'
            . json_encode($text, JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE);
        $ok = $ok && $piece !== false && fwrite($h, $separator . $piece) === strlen($separator . $piece);
        $separator = ',';
    }
    $ok = $ok && fwrite($h, "}\n") === 2 && ftruncate($h, ftell($h)) && fflush($h)
        && fseek($h, 0) === 0 && fwrite($h, '1') === 1 && fflush($h);
    fclose($h);
    return $ok;
}

// Marks the redo record applied.
function nst_end_redo($dir)
{
    $file = $dir . '/nredo.jnl';
    $h = is_link($file) ? false : @fopen($file, 'c');
    if ($h === false || fwrite($h, '0') !== 1) {
        error_log('cannot mark ' . $file . ' applied');
    }
    if ($h !== false) {
        fclose($h);
    }
}

// Removes the store's folder and all it holds; false when something stays.
function nst_remove($dir)
{
    if (is_link($dir) || !is_dir($dir)) {
        return !file_exists($dir) && !is_link($dir);
    }
    $ok = true;
    foreach ((array)scandir($dir) as $name) {
        if ($name !== '.' && $name !== '..') {
            $ok = @unlink($dir . '/' . $name) && $ok;
        }
    }
    return @rmdir($dir) && $ok;
}

// Rewrites a small file in place, in one write; false on failure. Every reader
// takes the folder's lock, which the writer holds exclusively, so no reader
// meets a write half done; a request that stops between two calls leaves a
// whole file, old or new (a shorter text is first written padded with blanks,
// which JSON allows, and then cut to its length); a write that fails is taken
// back. A new file renamed over the old one would do the same, but file
// systems (ext4 among them) write the new file out at once when it replaces
// one: a wait on the disk of a millisecond or more per file, paid by every
// post, and by more of its files as the store fills with a meeting's attendees.
function nst_rewrite($dir, $name, $text)
{
    $file = $dir . '/' . $name;
    if (!is_string($text) || is_link($file) || is_dir($file)) {
        return false;
    }
    $h = @fopen($file, 'c+');
    if ($h === false) {
        return false;
    }
    $old = (string)stream_get_contents($h);
    $padded = str_pad($text, strlen($old));
    $ok = fseek($h, 0) === 0 && fwrite($h, $padded) === strlen($padded) && fflush($h);
    if (!$ok) {
        fseek($h, 0);
        fwrite($h, $old);
        ftruncate($h, strlen($old));
    } elseif (strlen($padded) > strlen($text) && !ftruncate($h, strlen($text))) {
        error_log('cannot cut ' . $file);
    }
    return fclose($h) && $ok;
}
