#!/usr/bin/env python3
"""A scripted messenger client for the tests: serves the messenger socket,
answers each connection from a script and records every text it gets.

Usage: fake_messenger.py SOCKET SCRIPT RECORD

SCRIPT is JSON: {"sessions": [session, ...]}; connection n (from 0) follows
sessions[n], the last one for all later connections. A session is
  {"on_connect": [action, ...], "rules": [{"match": prefix, "actions": [...]}]}
A received text runs the actions of the first rule whose prefix starts it;
a text no rule matches gets no answer. Actions:
  {"delay": ms}  {"attach": value}  {"text": "..."}  {"oversize": length}
  {"close": true}
RECORD gets one line per event: "C n" for connection n, "T n <hex>" for a
text (UTF-8 in hex) received on connection n.
"""
import json
import os
import socket
import struct
import sys
import threading
import time

MAX_PAYLOAD = 65536


def main():
    path, script_path, record_path = sys.argv[1:4]
    with open(script_path, encoding="utf-8") as f:
        sessions = json.load(f)["sessions"]
    record = open(record_path, "a", encoding="ascii")
    lock = threading.Lock()

    def note(line):
        with lock:
            record.write(line + "\n")
            record.flush()

    def send_actions(conn, actions):
        for action in actions:
            if "delay" in action:
                time.sleep(action["delay"] / 1000.0)
            elif "attach" in action:
                conn.sendall(struct.pack(">IcI", 5, b"A", action["attach"]))
            elif "text" in action:
                data = action["text"].encode("utf-8") + b"\0"
                conn.sendall(struct.pack(">Ic", len(data) + 1, b"T") + data)
            elif "oversize" in action:
                conn.sendall(struct.pack(">Ic", action["oversize"], b"T") + b"x" * 64)
            elif action.get("close"):
                conn.shutdown(socket.SHUT_RDWR)
                return False
        return True

    def read_exact(conn, size):
        data = b""
        while len(data) < size:
            piece = conn.recv(size - len(data))
            if not piece:
                return None
            data += piece
        return data

    def serve(conn, number):
        session = sessions[min(number, len(sessions) - 1)]
        note("C %d" % number)
        try:
            if not send_actions(conn, session.get("on_connect", [])):
                return
            while True:
                head = read_exact(conn, 4)
                if head is None:
                    return
                (length,) = struct.unpack(">I", head)
                if length < 2 or length > MAX_PAYLOAD:
                    return
                payload = read_exact(conn, length)
                if payload is None or payload[:1] != b"T" or payload[-1:] != b"\0":
                    return
                text = payload[1:-1]
                note("T %d %s" % (number, text.hex()))
                decoded = text.decode("utf-8", "replace")
                for rule in session.get("rules", []):
                    if decoded.startswith(rule["match"]):
                        if not send_actions(conn, rule["actions"]):
                            return
                        break
        except OSError:
            pass
        finally:
            conn.close()

    temporary = path + ".new"
    if os.path.exists(temporary):
        os.unlink(temporary)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(temporary)
    server.listen(8)
    os.rename(temporary, path)
    number = 0
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, number), daemon=True).start()
        number += 1


if __name__ == "__main__":
    main()
