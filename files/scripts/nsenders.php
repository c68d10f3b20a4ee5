<?php
// What the event script's limits and caps read and write of a live meeting's
// attendee state (nattendance.php): the event list's limits, and the clients
// each attendee id is bound to, their networks' ids and shares, and the ids'
// floors. Included by nattendance.php; it does nothing when requested on its
// own. Every function here is called with the attendee state locked
// (nat_lock) and writes through its index, flushed by nat_unlock.
require_once __DIR__ . '/ninclude.php';

// The client (its address and user agent) to which an attendee's id is
// bound, hashed; the caps count the client's network (nq_client_key).
function nsn_client_key($address, $agent)
{
    return substr(hash('sha256', $address . "\n" . $agent), 0, 20);
}

// The limits record of the event folder: the number of events in its list,
// the part of it that keyless posts made and the floors of the attendees'
// share kept for ids ('owed') (the index's "limits.json"), and the
// recent posts ('rate', by 'a' or 's' and the client) and the attendees' share
// held ('held') of each client in $clients (in the client buckets). Read and
// written under the lock, once per post that needs it.
function nsn_read_limits(&$locked, $clients)
{
    $text = nst_get_file($locked['store'], 'limits.json');
    // Earlier versions kept the record beside the index, "nlimits_<random>.json",
    // and every client in it: those live in the buckets now.
    $limits = $text === null ? nat_read_record($locked, 'limits', 'nlimits_') : json_decode($text, true);
    $limits = is_array($limits) ? $limits : array();
    $limits['rate'] = array();
    $limits['held'] = array();
    foreach ($clients as $client) {
        $entry = nat_entry($locked, 'c', $client);
        foreach (array('a', 's') as $kind) {
            if (isset($entry['rate'][$kind]) && is_array($entry['rate'][$kind])) {
                $limits['rate'][$kind . $client] = $entry['rate'][$kind];
            }
        }
        if (isset($entry['held']) && is_array($entry['held'])) {
            $limits['held'][$client] = $entry['held'];
        }
    }
    $locked['limitClients'] = $clients;
    return $limits;
}

function nsn_write_limits(&$locked, $limits)
{
    $clients = isset($locked['limitClients']) ? $locked['limitClients'] : array();
    foreach (array_keys($limits['rate']) as $bucket) {
        $clients[] = substr((string)$bucket, 1);
    }
    foreach (array_keys($limits['held']) as $client) {
        $clients[] = (string)$client;
    }
    foreach (array_unique($clients) as $client) {
        $entry = nat_entry($locked, 'c', $client);
        $entry = is_array($entry) ? $entry : array();
        $entry['rate'] = array();
        foreach (array('a', 's') as $kind) {
            if (isset($limits['rate'][$kind . $client])) {
                $entry['rate'][$kind] = $limits['rate'][$kind . $client];
            }
        }
        if (isset($limits['held'][$client])) {
            $entry['held'] = $limits['held'][$client];
        }
        if (!count($entry['rate'])) {
            unset($entry['rate']);
        }
        nat_set_entry($locked, 'c', $client, count($entry) ? $entry : null);
    }
    unset($limits['rate'], $limits['held']);
    $json = json_encode($limits, JSON_INVALID_UTF8_SUBSTITUTE);
    if ($json === false) {
        return false;
    }
    nst_put_file($locked['store'], 'limits.json', $json);
    if (isset($locked['limits']) && is_file($locked['limits']) && !@unlink($locked['limits'])) {
        error_log('cannot remove ' . $locked['limits']);
    }
    unset($locked['limits']);
    return true;
}

// What the senders record holds for the attendee id $from and the client
// networks $networks (nq_client_keys): 'owner', the client the id is bound to
// (null while unbound), 'ids', the number of ids bound to clients of each
// network, 'floor', what is left of the id's floor in the attendees' share
// (events and bytes; null when none is kept), and 'count', the number of ids
// bound in the folder.
function nsn_read_senders(&$locked, $from, $networks)
{
    $owner = nat_entry($locked, 's', $from);
    $floor = nat_entry($locked, 'f', $from);
    $ids = array();
    foreach ($networks as $network) {
        $entry = nat_entry($locked, 'c', $network);
        $ids[$network] = isset($entry['ids']) ? (int)$entry['ids'] : 0;
    }
    $head = nat_head($locked);
    return array('owner' => is_string($owner) ? $owner : null, 'ids' => $ids,
        'floor' => isset($floor[0], $floor[1]) ? array((int)$floor[0], (int)$floor[1]) : null,
        'count' => $head['senders']);
}

// Binds the id, and keeps its floor, as the senders record read by nsn_read_senders says.
function nsn_write_senders(&$locked, $from, $senders)
{
    nat_set_entry($locked, 's', $from, $senders['owner']);
    nat_set_entry($locked, 'f', $from, $senders['floor']);
    foreach ($senders['ids'] as $network => $ids) {
        $entry = nat_entry($locked, 'c', $network);
        $entry = is_array($entry) ? $entry : array();
        $entry['ids'] = $ids;
        nat_set_entry($locked, 'c', $network, $entry);
    }
    $locked['head']['senders'] = $senders['count'];
}
