// The TCP sockets that listen on this machine, as /proc/net shows them.
#pragma once

// True when a TCP socket (IPv4 or IPv6) listens on the port, on any address.
bool IsTcpPortListening(int port);
