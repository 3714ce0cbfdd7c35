#!/usr/bin/env python3
"""A slow-body attacker for the end-to-end tests: opens COUNT TLS connections to
HOST:PORT, starts a POST whose body it then trickles one byte every INTERVAL seconds,
reopens every connection the server closes, and runs until killed. Prints "TRICKLE
open <n>" whenever the number of connections that lasted through an interval changes."""
import socket
import ssl
import sys
import time

host, port, count, interval = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
context = ssl.create_default_context()
context.check_hostname = False
context.verify_mode = ssl.CERT_NONE
head = (f"POST /velkor/remote/hello HTTP/1.1\r\n"
        f"Host: {host}\r\nContent-Length: 60000\r\n\r\n").encode()


def connect():
    try:
        raw = socket.create_connection((host, port), timeout=5)
        tls = context.wrap_socket(raw)
        tls.sendall(head + b"x")
        tls.setblocking(False)
        return tls
    except OSError:
        return None


def alive(tls):
    try:
        if tls.recv(1) == b"":
            return False
    except ssl.SSLWantReadError:
        pass
    except BlockingIOError:
        pass
    except OSError:
        return False
    try:
        tls.send(b"x")
        return True
    except (ssl.SSLWantWriteError, BlockingIOError):
        return True
    except OSError:
        return False


open_ = []
shown = -1
while True:
    # Counted before reopening: the connections that lasted through the last interval.
    open_ = [c for c in open_ if alive(c)]
    if len(open_) != shown:
        shown = len(open_)
        print(f"TRICKLE open {shown}", flush=True)
    while len(open_) < count:
        c = connect()
        if c is None:
            break
        open_.append(c)
    time.sleep(interval)
