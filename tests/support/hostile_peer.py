"""A peer that misbehaves on purpose, for tests of waits that must end: on 127.0.0.1, port of the system's
choice, announced on descriptor 3 once it listens.

Usage: hostile_peer.py <folder> <mode>. Modes:
  silent                 accepts and reads, never says a word
  endless-http           answers any request with a 200 whose body never ends
  smtp-stall-after-data  an SMTP server that accepts the whole message and then never gives its verdict
For each accepted connection n, <folder>/received-<n> holds what arrived so far and <folder>/closed-<n>
appears once the client has hung up.
"""
import os
import socket
import sys
import threading


def read_until_closed(conn, received):
    while True:
        data = conn.recv(65536)
        if not data:
            return
        received.write(data)


def endless_http(conn, received):
    conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>")
    chunk = b"x" * 65536
    while True:
        conn.sendall(chunk)


def smtp_reply(line):
    verb = line[:4].upper()
    if verb == b"EHLO":
        return b"250-peer.invalid\r\n250 AUTH PLAIN\r\n"
    if verb == b"DATA":
        return b"354 End data with <CR><LF>.<CR><LF>\r\n"
    if verb == b"AUTH" and len(line.split()) == 2:
        return b"334 \r\n"
    if verb in (b"MAIL", b"RCPT", b"RSET", b"NOOP", b"QUIT"):
        return b"250 OK\r\n"
    return b"235 2.7.0 Accepted\r\n"  # AUTH with its credentials, or them alone after a 334


def smtp_stall_after_data(conn, received):
    conn.sendall(b"220 peer.invalid ESMTP\r\n")
    pending = b""
    while True:
        data = conn.recv(65536)
        if not data:
            return
        received.write(data)
        pending += data
        while b"\r\n" in pending:
            line, _, pending = pending.partition(b"\r\n")
            reply = smtp_reply(line)
            conn.sendall(reply)
            if reply.startswith(b"354"):
                return read_until_closed(conn, received)


MODES = {"silent": read_until_closed, "endless-http": endless_http,
         "smtp-stall-after-data": smtp_stall_after_data}


def serve(conn, n, folder, behave):
    with open(os.path.join(folder, "received-%d" % n), "ab", buffering=0) as received:
        try:
            behave(conn, received)
        except OSError:
            pass
    conn.close()
    open(os.path.join(folder, "closed-%d" % n), "w").close()


def main():
    folder, mode = sys.argv[1], sys.argv[2]
    behave = MODES[mode]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    os.write(3, b"%d\n" % listener.getsockname()[1])
    n = 0
    while True:
        conn, _ = listener.accept()
        n += 1
        open(os.path.join(folder, "received-%d" % n), "wb").close()
        threading.Thread(target=serve, args=(conn, n, folder, behave), daemon=True).start()


main()
