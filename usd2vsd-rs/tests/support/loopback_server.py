"""A misbehaving HTTP server on 127.0.0.1 for the remote asset tests.

    loopback_server.py stall             accepts connections and never answers
    loopback_server.py redirect URL      answers every request with a 302 to URL

It prints "port N" once it listens and stops by itself after 60 seconds at the latest.
"""

import socket
import sys
import time

LIFETIME_SECONDS = 60


def main() -> None:
    mode = sys.argv[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    listener.settimeout(1.0)
    print(f"port {listener.getsockname()[1]}", flush=True)
    held = []
    deadline = time.monotonic() + LIFETIME_SECONDS
    while time.monotonic() < deadline:
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        if mode == "stall":
            held.append(connection)
            continue
        connection.settimeout(5.0)
        try:
            request = b""
            while b"\r\n\r\n" not in request:
                chunk = connection.recv(65536)
                if not chunk:
                    break
                request += chunk
            connection.sendall(
                f"HTTP/1.1 302 Found\r\nLocation: {sys.argv[2]}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n".encode()
            )
            connection.shutdown(socket.SHUT_WR)
        except OSError:
            pass
        connection.close()


if __name__ == "__main__":
    main()
