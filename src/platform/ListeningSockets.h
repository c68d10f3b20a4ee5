// The TCP sockets that listen on this machine, as /proc/net shows them, and
// a free loopback port for a server of ours.
#pragma once

// True when a TCP socket (IPv4 or IPv6) listens on the port, on any address.
bool IsTcpPortListening(int port);

// A TCP port of 127.0.0.1 that nothing uses now, as the system hands out
// port 0; -1 when no socket can be bound.
int FreeLoopbackPort();
