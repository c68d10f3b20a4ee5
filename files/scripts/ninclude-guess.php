<?php
// Wrong guesses of secrets (room codes, meeting passwords) counted per client
// and network, the proofs of a host file that spare its owner, and the reading
// of private files at one cost whether they exist or not. Part of the shared
// helpers: required by ninclude.php only; on its own it does nothing.

// Up to $bytes of a private file, or false when it is missing ($file null or
// not a plain file). A missing file costs the same reading as a present one
// (a small file of the scripts is read instead), so that the time of a reply
// does not tell whether it exists.
function nq_read_secret_file($file, $bytes)
{
    $exists = $file !== null && is_file($file) && !is_link($file);
    $text = @file_get_contents($exists ? $file : nq_secret_decoy(), false, null, 0, $bytes);
    return $exists && is_string($text) ? $text : false;
}

// The file read in place of a missing private file: the empty default page of
// the scripts' own folder.
function nq_secret_decoy()
{
    return __DIR__ . '/index.html';
}

// Wrong guesses of a secret (a site code, a meeting password) are counted per
// client at each of its networks (nq_client_keys): after $NQ_GUESS_FREE of
// them within $NQ_GUESS_WINDOW seconds at its finest level, or
// $NQ_GUESS_WIDER times as many at each wider level, the client is refused
// until that window has passed, whatever it sends. Someone retyping a code a
// few times is never refused, and the addresses of one network (the 256 of an
// IPv4 /24, the /64s of an IPv6 /48) share one allowance. A client that gave
// the right code of a host file within $NQ_GUESS_PROOF_AGE seconds is refused
// for its own count only in checks against that same host file (and in the
// meeting passwords of its folder): neighbours guessing wrong from its wider
// networks never lock a host out who proved himself, while a proof lifts
// nothing for any other host file, the site owner's above a room included
// (see nq_guess_proven).
$NQ_GUESS_FREE = 10;
$NQ_GUESS_WIDER = 8;
$NQ_GUESS_WINDOW = 900;
$NQ_GUESS_PROOF_AGE = 86400;

// Runs one check of a guessed secret for the client: a room code against the
// host files $files (as nq_host_file_chain names them), or a meeting password
// of the site folder when $files is null. $check returns false for a wrong
// one; it is given null, or where only a proof lets the client past its wider
// networks' counts, the proven host files among $files, the only ones it may
// then compare with. A refused client is answered "too many wrong attempts"
// before anything is compared. The client's record stays locked from its
// reading to the count of a wrong guess, so that guesses sent side by side
// are checked one after the other and none gets past the limit. Only wrong
// guesses are written down (a client that never guessed wrong keeps no
// record), each request once however often it is checked. A right answer
// with $proves (a room's code, never a meeting password that attendees share;
// $check then returns the host file that holds it) proves the client at its
// finest level for that host file.
function nq_guess($check, $proves = false, $files = null)
{
    global $NQ_GUESS_FREE, $NQ_GUESS_WIDER, $NQ_GUESS_WINDOW;
    static $counted = false;
    $now = time();
    // The records of every level, finest first: requests lock them in one order.
    $keys = nq_client_keys();
    $records = array();
    $counts = array();
    $refused = null;
    $wider = null;
    foreach ($keys as $level => $key) {
        $records[$level] = nq_guess_open(false, $key);
        $counts[$level] = nq_guess_window($records[$level] === null ? array() : $records[$level][1], $now);
        if ($counts[$level]['wrong'] >= $NQ_GUESS_FREE * pow($NQ_GUESS_WIDER, $level)) {
            if ($level === 0) {
                $refused = $counts[$level]['since'];
            } else {
                $wider = $wider === null ? $counts[$level]['since'] : max($wider, $counts[$level]['since']);
            }
        }
    }
    // Only the wider networks refuse: a proof lets the check through, limited
    // to the host files it proves.
    $only = null;
    if ($refused === null && $wider !== null) {
        $only = nq_guess_proven($keys[0], $files, $now);
        if ($only === false || $only === array()) {
            $refused = $wider;
        } elseif ($only === true) {
            $only = null;
        }
    } elseif ($refused !== null && $wider !== null) {
        $refused = max($refused, $wider);
    }
    if ($refused !== null) {
        foreach ($records as $record) {
            nq_guess_close($record, null);
        }
        nq_error('too many wrong attempts, try again in '
            . max(1, (int)ceil(($refused + $NQ_GUESS_WINDOW - $now) / 60)) . ' minutes');
    }
    $answer = $check($only);
    $right = $answer !== false && $answer !== null;
    $wrong = !$right && !$counted;
    foreach ($keys as $level => $key) {
        if ($wrong && $records[$level] === null) {
            // The site's first wrong guess makes the folder of the records.
            $records[$level] = nq_guess_open(true, $key);
            if ($records[$level] === null) {
                error_log('a wrong guess goes uncounted: the guess records in ' . __DIR__ . ' cannot be written');
            }
            $counts[$level] = nq_guess_window($records[$level] === null ? array() : $records[$level][1], $now);
        }
        if ($wrong) {
            $counts[$level]['wrong']++;
        }
        nq_guess_close($records[$level], $wrong ? $counts[$level] : null);
    }
    if ($wrong) {
        $counted = true;
    }
    if ($right && $proves && is_string($answer)) {
        nq_guess_prove($keys[0], $answer, $now);
    }
    return $right;
}

// What the client of the finest-level key proved within $NQ_GUESS_PROOF_AGE
// seconds for a check of nq_guess: for a room code ($files given) the host
// files among $files whose code it gave; for a meeting password ($files null)
// true when it gave the code of a host file of the site folder or of a folder
// above it (whose host opens the meeting anyway), else false. A proof is an
// empty file "<key>-<digest>.proof" in the folder of the records, its
// modification time the proof's, for the host file and for its folder: only a
// right room code writes them (nq_guess_prove), nothing a client sends names
// or dates them, and they go a day after its client's last right code there.
// A login of another room, or another login of this one (a co-tenant of the
// site, who could prove any number of his addresses), proves nothing for
// this host file: guesses at the site owner's code through a co-tenant's
// room count as anyone's.
function nq_guess_proven($key, $files, $now)
{
    global $NQ_GUESS_PROOF_AGE;
    $dir = nq_guess_folder(false);
    if ($dir === null) {
        return false;
    }
    if ($files !== null) {
        $proven = array();
        foreach ($files as $hostFile) {
            $file = nq_guess_proof_file($dir, $key, 'host file ' . $hostFile);
            $time = !is_link($file) && is_file($file) ? @filemtime($file) : false;
            if ($time !== false && $time > $now - $NQ_GUESS_PROOF_AGE) {
                $proven[] = $hostFile;
            }
        }
        return $proven;
    }
    $folder = nq_root();
    $top = dirname(__DIR__);
    $proven = false;
    for ($i = 0; $i < 64; $i++) {
        $file = nq_guess_proof_file($dir, $key, $folder);
        $time = !is_link($file) && is_file($file) ? @filemtime($file) : false;
        if ($time !== false && $time > $now - $NQ_GUESS_PROOF_AGE) {
            $proven = true;
        }
        // Up to the site folder beside the scripts' own, or the folder of
        // the script asked for where the site lies elsewhere.
        if ($folder === $top || $folder === nq_root() && strpos($folder, $top . '/') !== 0
            || dirname($folder) === $folder) {
            break;
        }
        $folder = dirname($folder);
    }
    return $proven;
}

// The proof file of the key for what it proves (a folder's real path, or
// "host file " and a host file as nq_host_file_chain names it) in the
// records' folder $dir.
function nq_guess_proof_file($dir, $key, $what)
{
    return $dir . '/' . $key . '-' . substr(hash('sha256', $what), 0, 16) . '.proof';
}

// Records that the client of the key gave the right code of the host file
// (as nq_host_file_chain names it) now: a proof for that host file and one
// for its folder. A proof less than an hour old is left as it is, so that a
// host's every request does not write. Now and then the proofs of clients
// quiet for a day go, so that the records hold at most two small files per
// address and host file proven within a day.
function nq_guess_prove($key, $hostFile, $now)
{
    global $NQ_GUESS_PROOF_AGE;
    $dir = nq_guess_folder(true);
    if ($dir === null) {
        return;
    }
    $first = false;
    foreach (array('host file ' . $hostFile, dirname($hostFile)) as $what) {
        $file = nq_guess_proof_file($dir, $key, $what);
        $time = !is_link($file) && is_file($file) ? @filemtime($file) : false;
        $first = $first || $time === false;
        if ($time !== false && $time > $now - 3600) {
            continue;
        }
        if (is_link($file) || !@touch($file, $now)) {
            error_log('cannot write the proof of a right code in ' . $dir);
        }
    }
    if ($first && random_int(0, 15) === 0) {
        foreach ((array)glob($dir . '/*.proof') as $old) {
            if (@filemtime($old) <= $now - $NQ_GUESS_PROOF_AGE) {
                @unlink($old);
            }
        }
    }
}

// The record's count of the window running at $now (a new one when it has passed).
function nq_guess_window($guesses, $now)
{
    global $NQ_GUESS_WINDOW;
    if (!isset($guesses['since'], $guesses['wrong']) || $guesses['since'] <= $now - $NQ_GUESS_WINDOW) {
        return array('since' => $now, 'wrong' => 0);
    }
    return array('since' => (int)$guesses['since'], 'wrong' => (int)$guesses['wrong']);
}

// The private folder of the guess records: a folder with a random name
// beginning with a dot (denied by the access rules) and an empty default
// page, so that no web server lists or serves it. It lies in the scripts' own
// folder, or where the server's user may not change that one (scripts
// uploaded over FTP by a user other than the one PHP runs as), in the site
// folder above it, where the scripts make the rooms: guesses are counted
// wherever the scripts can keep a room. Made (when $create) at the site's
// first wrong guess or proof of a right code (nq_guess_prove); null when
// there is none or neither folder can be written.
function nq_guess_folder($create)
{
    static $dir = null;
    if ($dir !== null) {
        return $dir;
    }
    $places = array(__DIR__, dirname(__DIR__));
    $found = array();
    foreach (nq_guess_places() as $place) {
        $found = glob($place . '/.nguard_*', GLOB_ONLYDIR);
        if ($found) {
            // The lock below is needed only until the folder is there: a
            // fixed name that stayed would tell, where no access rules are
            // read, that someone guessed or proved a code, and where (a PHP
            // file answers "100 Continue" to "Expect: 100-continue", a missing
            // name 404). Once the folder is there nobody waits for the lock.
            @unlink($place . '/.nguard_lock.php');
            break;
        }
    }
    if (!$found && !$create) {
        return null;
    }
    if (!$found) {
        $place = null;
        foreach ($places as $candidate) {
            if (!is_link($candidate) && is_dir($candidate) && is_writable($candidate)) {
                $place = $candidate;
                break;
            }
        }
        if ($place === null) {
            return null;
        }
        // Made under a lock, so that requests sent side by side to a new site
        // all count in one folder. The lock is a PHP file that answers as a
        // missing file does to a whole request, and is removed once the
        // folder is made (a request that waited for it finds the folder).
        $lockFile = $place . '/.nguard_lock.php';
        if (is_link($lockFile)) {
            return null;
        }
        $lock = @fopen($lockFile, 'c+');
        if ($lock === false || !flock($lock, LOCK_EX)) {
            return null;
        }
        if (fstat($lock)['size'] === 0) {
            fwrite($lock, nq_host_file_trailer());
            fflush($lock);
        }
        // The plain lock of earlier builds answered 200 to anyone who asked.
        @unlink($place . '/.nguard_lock');
        $found = glob($place . '/.nguard_*', GLOB_ONLYDIR);
        if (!$found) {
            $made = $place . '/' . nq_random_name('.nguard_', '');
            if (!@mkdir($made, 0700)) {
                return null;
            }
            $found = array($made);
        }
        @unlink($lockFile);
        flock($lock, LOCK_UN);
        fclose($lock);
    }
    if (!$found || is_link($found[0])) {
        return null;
    }
    nq_default_page($found[0]);
    $dir = $found[0];
    return $dir;
}

// The folders that may hold the guess records, in the order they are looked
// in: every version folder of the site (the site keeps one per program
// version, each with these scripts) in the order of their names, then the
// site folder. The scripts of every version find the same records, so that a
// client gets no more guesses for each version folder the site holds.
function nq_guess_places()
{
    $site = dirname(__DIR__);
    $places = array(__DIR__);
    foreach ((array)glob($site . '/[0-9]*.[0-9]*.[0-9]*.[0-9]*', GLOB_ONLYDIR) as $folder) {
        if (preg_match('/^[0-9]{1,4}(\.[0-9]{1,4}){3}$/', basename($folder)) && !is_link($folder)
            && is_file($folder . '/ninclude.php') && !in_array($folder, $places, true)) {
            $places[] = $folder;
        }
    }
    sort($places, SORT_STRING);
    $places[] = $site;
    return $places;
}

// The record of the client's network of that key, locked for this request
// alone: array(handle, record, file). A network without one gets an empty
// record for the time of the check, removed again unless a wrong guess is
// written into it. Null when the folder of the records is missing and not
// $create, or when it cannot be had.
function nq_guess_open($create, $key)
{
    $dir = nq_guess_folder($create);
    if ($dir === null) {
        return null;
    }
    $file = $dir . '/' . $key . '.json';
    // A record removed by another request while this one waited for its lock
    // is opened anew.
    for ($try = 0; $try < 50; $try++) {
        if (is_link($file)) {
            return null;
        }
        $h = @fopen($file, 'c+');
        if ($h === false || !flock($h, LOCK_EX)) {
            return null;
        }
        clearstatcache(true, $file);
        $held = fstat($h);
        $named = @stat($file);
        if ($named !== false && $named['ino'] === $held['ino'] && $named['dev'] === $held['dev']) {
            break;
        }
        fclose($h);
        $h = false;
    }
    if ($h === false) {
        return null;
    }
    $record = json_decode((string)stream_get_contents($h, 4096), true);
    return array($h, is_array($record) ? $record : array(), $file);
}

// Writes the count (unless null) into the record and unlocks it; a record
// that holds no count is removed.
function nq_guess_close($record, $guesses)
{
    global $NQ_GUESS_WINDOW;
    if ($record === null) {
        return;
    }
    list($h, $old, $file) = $record;
    if ($guesses !== null && !count($old) && random_int(0, 63) === 0) {
        // Now and then, as a client begins to guess, the records of clients
        // quiet for a whole window go.
        foreach ((array)glob(dirname($file) . '/*.json') as $other) {
            if ($other !== $file && @filemtime($other) < time() - $NQ_GUESS_WINDOW) {
                @unlink($other);
            }
        }
    }
    if ($guesses !== null) {
        $json = json_encode($guesses);
        if (!ftruncate($h, 0) || fseek($h, 0) !== 0 || fwrite($h, $json) !== strlen($json)) {
            error_log('cannot write a guess record');
        }
        fflush($h);
    } elseif (!count($old)) {
        @unlink($file);
    }
    flock($h, LOCK_UN);
    fclose($h);
}
