<?php
// Who attends a running meeting and the room's meeting log, kept by the event
// script and read by the attendee script: the journal and its compaction, the
// index, and the rules that apply a post to them. Included by them; it does
// nothing when requested on its own. The index's store is nstore.php, the log
// nmeetlog.php, the limits and the senders' bindings nsenders.php.
//
// An event folder's state lives in "<evtdir>/nattendees/", changed under an
// exclusive lock of its ".nlock" and read under a shared one, in files whose
// names share one random part:
// - "nstate_<random>.json", the whole state (attendances and the run with its
//   polls) as of a journal record, rewritten now and then (compacted);
// - "nstate_<random>.jnl", the journal: one line of JSON per tracked post since,
//   appended; the state is the snapshot with the journal's records applied;
// - "nindex_<random>/", the index, a store of records by key (nstore.php), so
//   that a post reads and writes what concerns its sender alone: kind 'a' the
//   present attendees by id, 's' the client each attendee id is bound to, 'c'
//   per client network its ids and its part of the limits, 'f' what is left
//   of each attendee id's floor in the share, 'w' where each sender's answers
//   lie in the log; and its files "head.json", the counts and the journal's
//   length they reflect, "limits.json", the limits of the event list, and
//   "run.json", the run's log and polls (nml_run). A post's changes to them
//   are written together (a post stopped between two writes leaves them all
//   old or all new).
// So a post costs the same at 5 attendees and at 5,000. When a run ends, its
// attendees, bindings, floors and networks are removed from the index: a
// finished meeting keeps a few files, whatever its size. A meeting run
// (StartMeeting to EndMeeting) keeps its log "<room>/nlogs/<date>-<random>_<n>.xml"
// (nmeetlog.php): written whole at the run's start (and once when the index
// is made anew), then each post writes its own change into it, in proportion
// to that change. The state is compacted at a run's start and end, and by the
// host's attendee list (every few seconds), which reads the whole state
// anyway, once the journal holds a fair part of the state's bytes: it
// compacts beside the posts, which wait only while it puts the new state in
// place (nat_compact_beside). A post compacts only a journal as large as the
// state, when no list came for long.
require_once __DIR__ . '/ninclude.php';
require_once __DIR__ . '/nstore.' . pathinfo(__FILE__, PATHINFO_EXTENSION);
require_once __DIR__ . '/nmeetlog.' . pathinfo(__FILE__, PATHINFO_EXTENSION);
require_once __DIR__ . '/nsenders.' . pathinfo(__FILE__, PATHINFO_EXTENSION);

// Bounds of what one event folder keeps: attendee types are accepted from any sender.
$NAT_MAX_ATTENDEES = 5000;
$NAT_MAX_POLLS = 500;
$NAT_MAX_ANSWERS = 5000;

// The bytes of each card attribute (nmeetlog.php names them) that are kept.
$NAT_CARD_VALUE_BYTES = 256;

// The attendee list compacts the journal into the state once it holds this
// many records and this part of the state's bytes (compacting reads and
// writes the whole state: so each record pays the same share of it at 5
// attendees and at 5,000). A post compacts only a journal of this many
// records as large as the state.
$NAT_JOURNAL_RECORDS = 200;
$NAT_JOURNAL_PART = 8;
$NAT_POST_JOURNAL_RECORDS = 2000;

// The posts that change the state.
$NAT_TRACKED = array('StartMeeting', 'EndMeeting', 'AddAttendee', 'RemoveAttendee', 'AllowDrawing', 'DenyDrawing',
    'AllowPresenting', 'DenyPresenting', 'RaiseHand', 'UnraiseHand', 'SendQuestion', 'EndQuestion', 'SendAnswer',
    'GrantControl');

// The folder of the attendee state of an event folder (created when $create), or null.
function nat_folder($evtdir, $create)
{
    $dir = nq_root() . '/' . $evtdir;
    if (is_link($dir) || !is_dir($dir) || !nq_inside(realpath($dir))) {
        return null;
    }
    if (!$create) {
        $state = $dir . '/nattendees';
        return (is_dir($state) && !is_link($state)) ? $state : null;
    }
    return nq_private_folder($dir, 'nattendees');
}

// Locks the attendee state of an event folder (created when missing) for one
// post: the locked store (see nat_lock_folder), or null.
function nat_lock($evtdir)
{
    $folder = nat_folder($evtdir, true);
    return $folder === null ? null : nat_lock_folder($folder, true);
}

// Locks the state of a state folder, exclusively for a writer; array('folder',
// 'lock', 'stem' (the path of the state files less their extension), 'index'
// (the index's folder), 'store' (the index, opened), 'exclusive', and the
// head), or null. A writer names the files of a new folder; a reader of a
// folder without state finds none.
function nat_lock_folder($folder, $exclusive)
{
    $lock = @fopen($folder . '/.nlock', 'c');
    if ($lock === false || !flock($lock, $exclusive ? LOCK_EX : LOCK_SH)) {
        return null;
    }
    $found = glob($folder . '/nstate_*.json');
    $name = $found ? basename($found[0], '.json') : nq_random_name('nstate_', '');
    $index = $folder . '/nindex_' . substr($name, strlen('nstate_'));
    $locked = array('folder' => $folder, 'lock' => $lock, 'exclusive' => $exclusive, 'stem' => $folder . '/' . $name,
        'index' => $index, 'store' => nst_open($index, $exclusive, nml_places()), 'head' => null, 'headRead' => null);
    if ($locked['store'] === null
        || ($exclusive && !$found && !nat_write_snapshot($locked, array('attendees' => array(), 'run' => null, 'seq' => 0)))) {
        nat_close($lock);
        return null;
    }
    if ($exclusive) {
        // A change of the log that a post of an earlier version left half
        // written is written whole first (a post's change now goes with its
        // index's, nst_open); an index out of step with the journal is made
        // anew before anything is read of it.
        nml_redo_earlier($folder);
        nat_head($locked);
    }
    return $locked;
}

function nat_close($lock)
{
    flock($lock, LOCK_UN);
    fclose($lock);
}

// Writes what the post changed to the index (with its head, which names the
// journal's length it reflects) and unlocks.
function nat_unlock(&$locked)
{
    if ($locked['exclusive'] && !nat_flush($locked)) {
        error_log('cannot write the attendee index of ' . $locked['folder']);
    }
    nat_close($locked['lock']);
}

// One JSON record of the locked folder, "<prefix><random>.json"; its file is
// remembered under $slot for writing. An unreadable record reads as empty.
function nat_read_record(&$locked, $slot, $prefix)
{
    $found = glob($locked['folder'] . '/' . $prefix . '*.json');
    $locked[$slot] = $found ? $found[0] : $locked['folder'] . '/' . nq_random_name($prefix, '.json');
    $record = $found && !is_link($found[0]) ? json_decode((string)@file_get_contents($found[0]), true) : null;
    return is_array($record) ? $record : array();
}

// Written whole under the lock (see nst_rewrite), so that a cut write leaves
// the previous record, never an empty one.
function nat_write_record($locked, $slot, $record)
{
    $json = json_encode($record, JSON_INVALID_UTF8_SUBSTITUTE);
    return $json !== false && nst_rewrite($locked['folder'], basename($locked[$slot]), $json);
}

// The index's value for the key, or null.
function nat_entry(&$locked, $kind, $key)
{
    return nst_get($locked['store'], $kind, $key);
}

// Sets (or, for null, removes) the key's value, written by nat_unlock. A new
// key whose bucket is full is not kept (see nat_has_room).
function nat_set_entry(&$locked, $kind, $key, $value)
{
    if (!nst_set($locked['store'], $kind, $key, $value)) {
        error_log('the attendee index of ' . $locked['folder'] . ' has no room for ' . $kind . ' ' . $key);
    }
}

// True when the index has room for an attendee id of its own: his record,
// his binding and his floor.
function nat_has_room(&$locked, $id)
{
    foreach (array('a', 's', 'f') as $kind) {
        if (!nst_has_room($locked['store'], $kind, $id)) {
            return false;
        }
    }
    return true;
}

// Writes what the post changed: the buckets and the head, together (see nst_flush).
function nat_flush(&$locked)
{
    if ($locked['head'] !== null && $locked['head'] !== $locked['headRead']) {
        nst_put_file($locked['store'], 'head.json', json_encode($locked['head']));
        $locked['headRead'] = $locked['head'];
    }
    return nst_flush($locked['store']);
}

// The head of the index (read once per request): 'jsize', the journal's
// length it reflects; 'ssize', the state's length when last written; 'seq',
// the number of the journal's last record; 'count', the attendances of the
// state; 'present', those still in the meeting; 'run', whether a run is on;
// 'senders', the ids bound; 'records', the journal's records since the state
// was compacted; 'lv', 2 when the index holds the places of the pieces of
// the run's log (see nmeetlog.php). A writer that finds the head not
// vouching for the journal (a post cut short) or the log (a folder of an
// earlier version, which wrote the log whole) rebuilds the index from the
// state first, and writes the run's log whole once.
function nat_head(&$locked)
{
    if ($locked['head'] !== null) {
        return $locked['head'];
    }
    $head = json_decode((string)nst_get_file($locked['store'], 'head.json'), true);
    if (is_array($head) && isset($head['jsize']) && $head['jsize'] === nat_journal_size($locked)
        && (!$locked['exclusive'] || (isset($head['lv']) && $head['lv'] === 2))) {
        $locked['headRead'] = $head;
    } else {
        $head = $locked['exclusive'] ? nat_rebuild_index($locked) : null;
    }
    if ($head === null) {
        // A reader of an index out of step reads the state whole instead (nat_joined_attendee).
        return null;
    }
    $locked['head'] = $head;
    return $head;
}

function nat_journal_file($locked)
{
    return $locked['stem'] . '.jnl';
}

function nat_journal_size($locked)
{
    $file = nat_journal_file($locked);
    clearstatcache(true, $file);
    return is_file($file) && !is_link($file) ? filesize($file) : 0;
}

// The records of the journal numbered above $after, in order. A last line
// without its line feed (a write cut short) is no record: a writer cuts it off.
function nat_journal_records($locked, $after)
{
    $file = nat_journal_file($locked);
    $text = is_link($file) ? '' : (string)@file_get_contents($file);
    $lines = nat_whole_lines($text);
    if (strlen($lines) < strlen($text) && $locked['exclusive']) {
        $h = @fopen($file, 'r+');
        if ($h === false || !ftruncate($h, strlen($lines))) {
            error_log('cannot cut the journal of ' . $locked['folder']);
        }
        if ($h !== false) {
            fclose($h);
        }
    }
    return nat_journal_parse($lines, $after);
}

// The whole lines of journal text: up to its last line feed. A last line
// without one is a write cut short, no record.
function nat_whole_lines($text)
{
    $end = strrpos($text, "\n");
    return $end === false ? '' : substr($text, 0, $end + 1);
}

// The records numbered above $after of journal lines $text, in order.
function nat_journal_parse($text, $after)
{
    $records = array();
    foreach (explode("\n", $text) as $line) {
        $record = $line === '' ? null : json_decode($line, true);
        if (is_array($record) && isset($record['n'], $record['type']) && $record['n'] > $after) {
            $records[] = $record;
        }
    }
    return $records;
}

// Appends a record to the journal in one write; a write that fails is taken
// back. The journal's new length, or false.
function nat_journal_append($locked, $record)
{
    $file = nat_journal_file($locked);
    $line = json_encode($record, JSON_INVALID_UTF8_SUBSTITUTE | JSON_UNESCAPED_UNICODE | JSON_UNESCAPED_SLASHES);
    $h = is_link($file) || $line === false ? false : @fopen($file, 'ab');
    if ($h === false) {
        return false;
    }
    $size = fstat($h)['size'];
    $line .= "\n";
    $ok = fwrite($h, $line) === strlen($line) && fflush($h);
    if (!$ok) {
        ftruncate($h, $size);
    }
    fclose($h);
    return $ok ? $size + strlen($line) : false;
}

// The state as of its snapshot (with 'seq', the number of the last journal
// record applied to it).
function nat_snapshot($locked)
{
    return nat_snapshot_of(nat_snapshot_text($locked));
}

// The bytes of the snapshot ('' when there is none).
function nat_snapshot_text($locked)
{
    $file = $locked['stem'] . '.json';
    return is_file($file) && !is_link($file) ? (string)@file_get_contents($file) : '';
}

// The state as of the snapshot whose bytes are $json.
function nat_snapshot_of($json)
{
    $state = $json === '' ? null : json_decode($json, true);
    if (!is_array($state) || !isset($state['attendees']) || !is_array($state['attendees'])) {
        $state = array('attendees' => array(), 'run' => null);
    }
    if (!isset($state['seq'])) {
        $state['seq'] = 0;
    }
    return $state;
}

function nat_write_snapshot($locked, $state)
{
    unset($state['at'], $state['count']);
    $json = json_encode($state, JSON_INVALID_UTF8_SUBSTITUTE);
    return $json !== false && nq_replace_file($locked['folder'], basename($locked['stem']) . '.json', $json);
}

// The whole state: the snapshot with the journal applied (read only).
function nat_read_state($locked)
{
    $state = nat_snapshot($locked);
    return nat_state_of($state, nat_journal_records($locked, $state['seq']));
}

// The snapshot opened and the journal's whole lines read, under the lock, so
// that the state can be made of them after it is released (nat_state_texts):
// array(the snapshot's handle or false, journal). The journal changes in
// place and is read while the lock is held; the snapshot is only ever
// replaced whole (a new file renamed over it), so that its handle reads the
// snapshot of the moment it was opened, and the lock is not held while its
// bytes, a large meeting's megabytes, are read.
function nat_state_files($locked)
{
    $file = nat_journal_file($locked);
    $text = is_link($file) ? '' : (string)@file_get_contents($file);
    $snapshot = $locked['stem'] . '.json';
    $h = is_file($snapshot) && !is_link($snapshot) ? @fopen($snapshot, 'rb') : false;
    return array($h, nat_whole_lines($text));
}

// The bytes of the files nat_state_files took, the snapshot read after the
// lock was released: array(snapshot, journal).
function nat_state_texts($files)
{
    $snapshot = '';
    if ($files[0] !== false) {
        $snapshot = (string)stream_get_contents($files[0]);
        fclose($files[0]);
    }
    return array($snapshot, $files[1]);
}

// The state made of the bytes nat_state_texts gave.
function nat_state_from_files($files)
{
    $state = nat_snapshot_of($files[0]);
    return nat_state_of($state, nat_journal_parse($files[1], $state['seq']));
}

// Snapshot $state with journal $records applied.
function nat_state_of($state, $records)
{
    foreach ($records as $record) {
        nat_apply($state, $record);
        if ($record['type'] === 'EndMeeting') {
            $state = nat_cleared($state);
        }
        $state['seq'] = $record['n'];
    }
    return $state;
}

// The state after EndMeeting: nobody, no run.
function nat_cleared($state)
{
    return array('attendees' => array(), 'run' => null, 'seq' => $state['seq']);
}

// Compactions of a state folder one at a time: the lock held while one
// writes the log and the state, or null when another compaction holds it (that
// one takes the records posted meanwhile along, see nat_compact_beside).
function nat_compaction_lock($folder)
{
    $h = @fopen($folder . '/.ncompact.lock', 'c');
    if ($h !== false && flock($h, LOCK_EX | LOCK_NB)) {
        return $h;
    }
    if ($h !== false) {
        fclose($h);
    }
    return null;
}

// Applies the journal to the snapshot and writes it as the new snapshot, then
// empties the journal; under the folder's exclusive lock. Passed over while
// another request compacts ($guarded: the caller holds the compaction lock).
// The log is no part of it: each post writes its own change there.
function nat_compact(&$locked, $guarded = false)
{
    $guard = $guarded ? null : nat_compaction_lock($locked['folder']);
    if (!$guarded && $guard === null) {
        return;
    }
    $state = nat_snapshot($locked);
    $state = nat_state_of($state, nat_journal_records($locked, $state['seq']));
    // The records stay in the journal until the snapshot holds them; one
    // read again after a cut here is passed over by its number.
    if (!nat_write_snapshot($locked, $state)) {
        error_log('npostevent: cannot write the attendee state of ' . $locked['folder']);
    } else {
        $h = @fopen(nat_journal_file($locked), 'r+');
        if ($h !== false && ftruncate($h, 0)) {
            $locked['head']['jsize'] = 0;
            $locked['head']['records'] = 0;
        }
        $locked['head']['ssize'] = nat_snapshot_size($locked);
        if ($h !== false) {
            fclose($h);
        }
        $locked['head']['gen'] = nat_generation($locked['head']) + 1;
    }
    if ($guard !== null) {
        nat_close($guard);
    }
}

// The number of compactions the head has seen.
function nat_generation($head)
{
    return isset($head['gen']) && is_int($head['gen']) ? $head['gen'] : 0;
}

// Compacts the state beside the posts: $files and $head were read together
// under the shared lock (nat_state_texts, nat_head). The state is made of
// them and written aside (and out to the disk) while posts go on; under the
// exclusive lock the new state is put in place and the journal keeps only the
// records posted since. A run's start or end among those is applied under the
// lock, as a post would have (it passed its compaction over to this one).
// The state made of $files, or null when none was made (another compaction
// runs, or one came between).
function nat_compact_beside($folder, $files, $head)
{
    $guard = nat_compaction_lock($folder);
    if ($guard === null) {
        return null;
    }
    // Only compactions change the generation, and they hold the lock taken above.
    $locked = nat_lock_folder($folder, false);
    $now = $locked === null ? null : nat_head($locked);
    if ($locked !== null) {
        $stem = $locked['stem'];
        nat_close($locked['lock']);
    }
    if ($now === null || nat_generation($now) !== nat_generation($head)) {
        nat_close($guard);
        return null;
    }
    $state = nat_snapshot_of($files[0]);
    $state = nat_state_of($state, nat_journal_parse($files[1], $state['seq']));
    unset($state['at'], $state['count']);
    $tmp = nq_temp_path($folder);
    $json = json_encode($state, JSON_INVALID_UTF8_SUBSTITUTE);
    if ($json === false || !nat_write_out($tmp, $json)) {
        @unlink($tmp);
        nat_close($guard);
        error_log('cannot write the attendee state of ' . $folder);
        return $state;
    }
    unset($json);
    // The snapshot and the journal being replaced keep a second name until
    // the lock is released: a file system frees a large file's blocks when
    // its last name goes, which would take milliseconds under the lock.
    $kept = nat_second_names($folder, array($stem . '.json', $stem . '.jnl'));
    $locked = nat_lock_folder($folder, true);
    $ok = $locked !== null && nat_head($locked) !== null && nat_generation($locked['head']) === nat_generation($head);
    $journal = $ok ? nat_journal_file($locked) : '';
    $tail = $ok && nat_journal_size($locked) >= strlen($files[1])
        ? (string)@file_get_contents($journal, false, null, strlen($files[1])) : false;
    if ($tail !== false) {
        $tail = nat_whole_lines($tail);
    }
    $records = $tail === false ? array() : nat_journal_parse($tail, 0);
    $runs = array_filter($records, function ($r) {
        return $r['type'] === 'StartMeeting' || $r['type'] === 'EndMeeting';
    });
    if ($tail !== false && !count($runs) && @rename($tmp, $locked['stem'] . '.json')) {
        // A cut here leaves the journal whole: its records in the state are passed over by their number.
        if (nq_replace_file($locked['folder'], basename($journal), $tail)) {
            $locked['head']['jsize'] = strlen($tail);
            $locked['head']['records'] = count($records);
        }
        $locked['head']['ssize'] = nat_snapshot_size($locked);
        $locked['head']['gen'] = nat_generation($head) + 1;
    } else {
        @unlink($tmp);
        if ($ok && $tail !== false) {
            nat_compact($locked, true);
        }
    }
    nat_close($guard);
    if ($locked !== null) {
        nat_unlock($locked);
    }
    foreach ($kept as $name) {
        @unlink($name);
    }
    return $state;
}

// A second name (a hidden temporary name of the folder) for each of the
// files given that can have one: the names made.
function nat_second_names($folder, $files)
{
    $names = array();
    foreach ($files as $file) {
        $name = nq_temp_path($folder);
        if (is_file($file) && !is_link($file) && @link($file, $name)) {
            $names[] = $name;
        }
    }
    return $names;
}

// Writes a new file and waits until it is on the disk, so that renaming it
// over a file later (under the lock) writes nothing out then: ext4 writes out
// a file renamed over another at the rename. False on failure.
function nat_write_out($file, $text)
{
    $h = @fopen($file, 'xb');
    if ($h === false) {
        return false;
    }
    $ok = fwrite($h, $text) === strlen($text) && fflush($h) && (!function_exists('fsync') || fsync($h));
    return fclose($h) && $ok;
}

// True when the attendee list should compact the state: a full journal. A
// head of an earlier version knows no size of the state ('ssize'): its
// journal is full at its records alone.
function nat_compaction_due($head)
{
    global $NAT_JOURNAL_RECORDS, $NAT_JOURNAL_PART;
    $stateSize = isset($head['ssize']) ? (int)$head['ssize'] : 0;
    return $head['records'] >= $NAT_JOURNAL_RECORDS && $head['jsize'] * $NAT_JOURNAL_PART >= $stateSize;
}

// True when a post should compact the state: a journal as large as the state
// that no attendee list has compacted.
function nat_journal_overfull($head)
{
    global $NAT_POST_JOURNAL_RECORDS;
    $stateSize = isset($head['ssize']) ? (int)$head['ssize'] : 0;
    return $head['records'] >= $NAT_POST_JOURNAL_RECORDS && $head['jsize'] >= $stateSize;
}

// The bytes of the snapshot.
function nat_snapshot_size($locked)
{
    $file = $locked['stem'] . '.json';
    clearstatcache(true, $file);
    return is_file($file) && !is_link($file) ? filesize($file) : 0;
}

// The index made anew from the whole state: the present attendees' buckets,
// the places of the log's pieces (the run's log is written whole) and the
// head (the senders' buckets stay: they are counted). The new head.
function nat_rebuild_index(&$locked)
{
    $state = nat_read_state($locked);
    $locked['run'] = null;
    nat_clear_attendees($locked);
    $present = 0;
    foreach ($state['attendees'] as $a) {
        if ($a['present']) {
            nat_set_entry($locked, 'a', $a['userid'], $a);
            $present++;
        }
    }
    nat_rebind($locked, $state);
    $senders = count(nst_entries($locked['store'], 's'));
    $records = count(nat_journal_records($locked, nat_snapshot($locked)['seq']));
    return array('jsize' => nat_journal_size($locked), 'ssize' => nat_snapshot_size($locked), 'seq' => $state['seq'],
        'count' => count($state['attendees']),
        'present' => $present, 'run' => $state['run'] !== null, 'senders' => $senders, 'records' => $records,
        'lv' => nml_log_whole($locked, $state) ? 2 : 0);
}

// Binds again the ids of the run's attendances that the index lost (a lost
// or damaged index) to the client they joined from: an id joins only from the
// client it is bound to. An attendance whose user agent was kept cut or
// emptied (256 bytes and more, or not UTF-8) names no client; its id is bound
// by its next post.
function nat_rebind(&$locked, $state)
{
    foreach ($state['attendees'] as $a) {
        $agent = isset($a['agent']) ? (string)$a['agent'] : '';
        if ($agent !== '' && strlen($agent) < 256 && nat_entry($locked, 's', $a['userid']) === null
            && nst_has_room($locked['store'], 's', $a['userid'])) {
            nat_set_entry($locked, 's', $a['userid'], nsn_client_key((string)$a['ip'], $agent));
        }
    }
}

// Removes every present attendee from the index.
function nat_clear_attendees(&$locked)
{
    nst_clear($locked['store'], array('a'));
}

// Folds the index away at a run's end: its attendees, the ids' bindings and
// floors and the networks' ids, shares and rates go; the limits keep the
// list's counts and owe no floors.
function nat_fold_index(&$locked)
{
    nst_clear($locked['store'], array('a', 's', 'f', 'c', 'w'));
    $limits = json_decode((string)nst_get_file($locked['store'], 'limits.json'), true);
    if (is_array($limits) && isset($limits['owed'])) {
        unset($limits['owed']);
        nst_put_file($locked['store'], 'limits.json', json_encode($limits, JSON_INVALID_UTF8_SUBSTITUTE));
    }
    $locked['head']['senders'] = 0;
}

// The attendee $userId still in the meeting, as the index has him, or null.
function nat_present_attendee(&$locked, $userId)
{
    if ($locked['exclusive']) {
        nat_head($locked);
    }
    $a = nat_entry($locked, 'a', $userId);
    return is_array($a) ? $a : null;
}

// Index of the attendee with that id who is still in the meeting, or -1. The
// state keeps the index of each present attendee under 'at' while it is applied to.
function nat_present(&$state, $userId)
{
    if (!isset($state['at'])) {
        $state['at'] = array();
        foreach ($state['attendees'] as $i => $a) {
            if ($a['present'] && !isset($state['at'][$a['userid']])) {
                $state['at'][$a['userid']] = $i;
            }
        }
    }
    return isset($state['at'][$userId]) ? $state['at'][$userId] : -1;
}

// The attendee $from of the event folder's state, still in the meeting and
// posting from the address he joined from (his id is public: his address binds
// what was granted to him); null otherwise.
function nat_joined_attendee($evtdir, $from)
{
    $folder = $from === '' ? null : nat_folder($evtdir, false);
    $locked = $folder === null ? null : nat_lock_folder($folder, false);
    if ($locked === null) {
        return null;
    }
    if (nat_head($locked) !== null) {
        $attendee = nat_present_attendee($locked, $from);
    } else {
        $state = nat_read_state($locked);
        $i = nat_present($state, $from);
        $attendee = $i < 0 ? null : $state['attendees'][$i];
    }
    nat_close($locked['lock']);
    if ($attendee === null || !hash_equals((string)$attendee['ip'], (string)$_SERVER['REMOTE_ADDR'])) {
        return null;
    }
    return $attendee;
}

// True when the request may use the meeting's sharing key under $from: the
// meeting runs in the site folder, the key matches, and the host has granted
// presenting to the attendee $from (an AllowPresenting with his key) who is
// still in the meeting and joined from the request's address. The session
// file that carries the key lies open, so the key alone reaches nobody.
function nat_sharing_allowed($from)
{
    $values = nq_meeting_values();
    $evtdir = nq_meeting_event_folder($values);
    if ($evtdir === null || !nq_has_share_key($values)) {
        return false;
    }
    $attendee = nat_joined_attendee($evtdir, $from);
    return $attendee !== null && !empty($attendee['presenter']);
}

// The address of a remote-control grant as the public event list keeps it:
// without the value of its "pwd" parameter.
function nat_control_public_url($url)
{
    return preg_replace('/([?&]pwd=)[^&#]*/i', '$1', $url);
}

// The request's user agent as the attendee state keeps it: at most 256 bytes
// of UTF-8, else empty.
function nat_request_agent()
{
    $agent = isset($_SERVER['HTTP_USER_AGENT']) && is_string($_SERVER['HTTP_USER_AGENT'])
        ? nq_utf8_cut($_SERVER['HTTP_USER_AGENT'], 256) : '';
    return preg_match('//u', $agent) ? $agent : '';
}

// The whole remote-control address last granted to the attendee $from of the
// event folder, when the request comes from the client he joined with (his
// address and user agent, as the event script binds his id); null otherwise.
function nat_granted_control($evtdir, $from)
{
    $attendee = nat_joined_attendee($evtdir, $from);
    if ($attendee === null || !isset($attendee['agent']) || !hash_equals((string)$attendee['agent'], nat_request_agent())) {
        return null;
    }
    return isset($attendee['control']) && $attendee['control'] !== '' ? $attendee['control'] : null;
}

// The meeting's title and host name from its file "nmeeting.xml".
function nat_meeting_names()
{
    $names = array('title' => '', 'hostname' => '');
    $file = nq_root() . '/nmeeting.xml';
    if (!is_file($file) || filesize($file) > 1048576) {
        return $names;
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML((string)file_get_contents($file), LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if ($ok && $doc->doctype === null) {
        $list = $doc->getElementsByTagName('meeting');
        if ($list->length) {
            $names['title'] = $list->item(0)->getAttribute('title');
            $names['hostname'] = $list->item(0)->getAttribute('hostname');
        }
    }
    return $names;
}

// The element of a posted body, or null.
function nat_body_element($body, $name)
{
    if ($body === '') {
        return null;
    }
    $doc = new DOMDocument();
    $previous = libxml_use_internal_errors(true);
    $ok = $doc->loadXML($body, LIBXML_NONET);
    libxml_clear_errors();
    libxml_use_internal_errors($previous);
    if (!$ok || $doc->documentElement === null) {
        return null;
    }
    if ($doc->documentElement->nodeName === $name) {
        return $doc->documentElement;
    }
    $list = $doc->getElementsByTagName($name);
    return $list->length ? $list->item(0) : null;
}

// The journal record of a posted event: what applying it reads, taken when it
// is posted (the time, the sender's address and user agent, the parts of its
// body, the log's name and the meeting's names), so that applying it later
// gives what applying it at once gave.
function nat_record($type, $from, $to, $eventId, $body, $isSender)
{
    global $NML_CARD, $NAT_CARD_VALUE_BYTES;
    $record = array('type' => $type, 'from' => $from, 'to' => $to, 'eid' => $eventId, 'sender' => $isSender,
        'time' => time());
    switch ($type) {
    case 'StartMeeting':
        if ($isSender) {
            $record['log'] = nml_new_name();
            $record['meeting'] = nat_meeting_names();
        }
        break;
    case 'AddAttendee':
        $card = array();
        $info = nat_body_element($body, 'attendeeinfo');
        foreach ($NML_CARD as $name) {
            $card[$name] = $info !== null ? nq_utf8_cut($info->getAttribute($name), $NAT_CARD_VALUE_BYTES) : '';
        }
        $record['card'] = $card;
        $record['ip'] = (string)$_SERVER['REMOTE_ADDR'];
        $record['agent'] = nat_request_agent();
        break;
    case 'GrantControl':
        $info = nat_body_element($body, 'serverinfo');
        $record['url'] = $info !== null ? nq_utf8_cut($info->getAttribute('url'), 2048) : null;
        break;
    case 'SendQuestion':
        $q = nat_body_element($body, 'question');
        $record['question'] = null;
        if ($q !== null) {
            $choices = array();
            foreach ($q->childNodes as $c) {
                if ($c->nodeType === XML_ELEMENT_NODE && $c->nodeName === 'choice' && count($choices) < 32) {
                    $choices[] = nq_utf8_cut($c->getAttribute('text'), 1024);
                }
            }
            $record['question'] = array('id' => (int)$q->getAttribute('id'),
                'text' => nq_utf8_cut($q->getAttribute('text'), 4096),
                'correct' => $q->hasAttribute('correct') ? (int)$q->getAttribute('correct') : -1, 'choices' => $choices);
        }
        break;
    case 'SendAnswer':
        $a = nat_body_element($body, 'answer');
        $record['answer'] = $a === null ? null
            : array('questionid' => (int)$a->getAttribute('questionid'), 'choice' => (int)$a->getAttribute('choice'));
        break;
    }
    return $record;
}

// Applies one journal record to the state; true when the log shows the change.
// The state may also be the part of it that concerns one attendee (his record
// when present, and the number of attendances under 'count'), as the index keeps it.
function nat_apply(&$state, $record)
{
    global $NAT_MAX_ATTENDEES, $NAT_MAX_POLLS, $NAT_MAX_ANSWERS;
    $now = $record['time'];
    $from = $record['from'];
    $to = $record['to'];
    $isSender = $record['sender'];
    $type = $record['type'];
    switch ($type) {
    case 'StartMeeting':
        if (!$isSender || $state['run'] !== null) {
            return false;
        }
        $state['attendees'] = array_values(array_filter($state['attendees'], function ($a) {
            return $a['present'];
        }));
        unset($state['at']);
        $state['run'] = array('start' => $now, 'by' => $from, 'log' => $record['log'],
            'meeting' => $record['meeting'], 'polls' => array());
        return true;
    case 'EndMeeting':
        if (!$isSender) {
            return false;
        }
        foreach ($state['attendees'] as $i => $a) {
            if ($a['present']) {
                $state['attendees'][$i]['present'] = false;
                $state['attendees'][$i]['end'] = $now;
            }
        }
        $state['at'] = array();
        return $state['run'] !== null;
    case 'AddAttendee':
        $i = nat_present($state, $from);
        if ($i >= 0) {
            $state['attendees'][$i]['card'] = $record['card'];
            $state['attendees'][$i]['agent'] = $record['agent'];
            return true;
        }
        $count = isset($state['count']) ? $state['count'] : count($state['attendees']);
        if ($count >= $NAT_MAX_ATTENDEES) {
            return false;
        }
        $state['attendees'][] = array('userid' => $from, 'ip' => $record['ip'],
            'agent' => $record['agent'], 'start' => $now, 'end' => 0, 'present' => true,
            'card' => $record['card'], 'drawing' => false, 'presenter' => false, 'hand' => false);
        $state['at'][$from] = count($state['attendees']) - 1;
        if (isset($state['count'])) {
            $state['count']++;
        }
        return true;
    case 'RemoveAttendee':
        $i = nat_present($state, $from);
        if ($i < 0) {
            return false;
        }
        $state['attendees'][$i]['present'] = false;
        $state['attendees'][$i]['end'] = $now;
        unset($state['at'][$from]);
        return true;
    case 'AllowDrawing':
    case 'DenyDrawing':
    case 'AllowPresenting':
    case 'DenyPresenting':
        $i = $isSender ? nat_present($state, $to) : -1;
        if ($i >= 0) {
            $state['attendees'][$i][strpos($type, 'Drawing') ? 'drawing' : 'presenter'] = strpos($type, 'Allow') === 0;
        }
        return false;
    case 'GrantControl':
        // The whole address of the grant, password included, for the attendee
        // named in "to" alone (see nat_granted_control).
        $i = $isSender && $record['url'] !== null ? nat_present($state, $to) : -1;
        if ($i >= 0) {
            $state['attendees'][$i]['control'] = $record['url'];
        }
        return false;
    case 'RaiseHand':
    case 'UnraiseHand':
        $i = nat_present($state, $from);
        if ($i >= 0) {
            $state['attendees'][$i]['hand'] = $type === 'RaiseHand';
        }
        return false;
    case 'SendQuestion':
        $q = $record['question'];
        if (!$isSender || $state['run'] === null || $q === null || count($state['run']['polls']) >= $NAT_MAX_POLLS) {
            return false;
        }
        $state['run']['polls'][] = array('time' => $now, 'eid' => $record['eid'], 'from' => $from,
            'id' => $q['id'], 'text' => $q['text'], 'correct' => $q['correct'], 'choices' => $q['choices'],
            'closed' => false, 'answers' => array());
        return true;
    case 'EndQuestion':
        if ($isSender && $state['run'] !== null && count($state['run']['polls'])) {
            $state['run']['polls'][count($state['run']['polls']) - 1]['closed'] = true;
        }
        return false;
    case 'SendAnswer':
        $a = $record['answer'];
        if ($state['run'] === null || $a === null) {
            return false;
        }
        $questionId = $a['questionid'];
        for ($p = count($state['run']['polls']) - 1; $p >= 0; $p--) {
            $poll = &$state['run']['polls'][$p];
            if ($poll['id'] !== $questionId) {
                unset($poll);
                continue;
            }
            if ($poll['closed'] || (!isset($poll['answers'][$from]) && count($poll['answers']) >= $NAT_MAX_ANSWERS)) {
                return false;
            }
            // One answer per sender: his last one, in the place of his first.
            $poll['answers'][$from] = array('time' => $now, 'eid' => $record['eid'],
                'choice' => max(-1, min(99, $a['choice'])), 'questionid' => $questionId);
            return true;
        }
        return false;
    }
    return false;
}

// Applies a journal record to the index: the present record of the attendee
// it concerns and the counts of the head, by the rules that apply it to the
// whole state (nat_apply).
function nat_index_apply(&$locked, $record)
{
    $head = &$locked['head'];
    switch ($record['type']) {
    case 'StartMeeting':
        if ($record['sender'] && !$head['run']) {
            // Only the present attendances stay.
            $head['run'] = true;
            $head['count'] = $head['present'];
        }
        return;
    case 'EndMeeting':
        if ($record['sender']) {
            nml_log_end($locked, $record['time']);
            nml_set_run($locked, null);
        }
        nat_fold_index($locked);
        $head['count'] = 0;
        $head['present'] = 0;
        $head['run'] = false;
        return;
    case 'AddAttendee':
    case 'RemoveAttendee':
    case 'RaiseHand':
    case 'UnraiseHand':
        $who = $record['from'];
        break;
    case 'AllowDrawing':
    case 'DenyDrawing':
    case 'AllowPresenting':
    case 'DenyPresenting':
    case 'GrantControl':
        $who = $record['to'];
        break;
    case 'SendQuestion':
    case 'EndQuestion':
    case 'SendAnswer':
        nml_log_poll($locked, $record);
        return;
    default:
        return;
    }
    $before = nat_present_attendee($locked, $who);
    $part = array('attendees' => $before === null ? array() : array($before), 'run' => null, 'count' => $head['count']);
    nat_apply($part, $record);
    $i = nat_present($part, $who);
    $after = nml_log_attendance($locked, $record, $before, $i < 0 ? null : $part['attendees'][$i], $head['count']);
    nat_set_entry($locked, 'a', $who, $after);
    $head['count'] = $part['count'];
    $head['present'] += ($i < 0 ? 0 : 1) - ($before === null ? 0 : 1);
}

// Keeps the attendee state and the log up to date after an event was stored,
// with the state locked by nat_lock: the event's record goes into the journal,
// the index and the log, and the journal is compacted at a run's start and
// end, and by a post when no attendee list compacted a journal as large as
// the state. Failures are logged for the site's owner; the event itself is
// stored already.
function nat_track(&$locked, $evtdir, $type, $from, $to, $eventId, $body, $isSender)
{
    global $NAT_TRACKED;
    if (!in_array($type, $NAT_TRACKED, true)) {
        return;
    }
    $head = nat_head($locked);
    $record = array('n' => $head['seq'] + 1) + nat_record($type, $from, $to, $eventId, $body, $isSender);
    $size = nat_journal_append($locked, $record);
    if ($size === false) {
        error_log('npostevent: cannot write the attendee journal of ' . $evtdir);
        return;
    }
    $locked['head']['jsize'] = $size;
    $locked['head']['seq'] = $record['n'];
    $locked['head']['records']++;
    $locked['logEdits'] = array();
    $locked['logAppend'] = '';
    $run = nml_run($locked);
    $started = $type === 'StartMeeting' && $isSender && !$head['run'];
    nat_index_apply($locked, $record);
    nml_log_flush($locked, $run);
    if ($type === 'StartMeeting' || $type === 'EndMeeting' || nat_journal_overfull($locked['head'])) {
        nat_compact($locked);
    }
    if ($started && !nml_log_whole($locked, nat_read_state($locked))) {
        $locked['head']['lv'] = 0;
    }
}
