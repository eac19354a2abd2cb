#!/usr/bin/env python3
"""A network printer on the loopback interface for the end-to-end tests.

  printer_listener.py PORTFILE OUT RATE GO

Listens on 127.0.0.1 (a free port, written to PORTFILE), takes one
connection and stores what it receives in OUT. RATE is how many bytes it
takes each tenth of a second (0: none at all) until the file GO exists;
from then on it takes everything at once. It ends when the connection
closes, or after 90 seconds whatever happens.
"""
import os
import socket
import sys
import time

port_file, out_path, rate, go = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
# A small window: the program's writes wait for this printer soon.
listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
with open(port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
deadline = time.time() + 90
listener.settimeout(30)
connection, _ = listener.accept()
connection.settimeout(0.1)
with open(out_path, "wb") as out:
    while time.time() < deadline:
        fast = os.path.exists(go)
        if not fast and rate == 0:
            time.sleep(0.1)
            continue
        try:
            data = connection.recv(1 << 16 if fast else rate)
        except socket.timeout:
            continue
        if not data:
            break
        out.write(data)
        out.flush()
        if not fast:
            time.sleep(0.1)
