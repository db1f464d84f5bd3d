"""Clients of the local HTTP server that do not play along, with what they cost the serving process.

    server_load.py slow PID PORT PATH COUNT
        COUNT clients request PATH and never read; after two seconds the serving process's resident memory
        and open descriptors are taken, then (up to 30 s) until the server has dropped them all.
    server_load.py many PID PORT PATH COUNT
        COUNT clients send half a request and stay; the serving process's descriptors are taken, then a
        client sends a whole request for PATH and reads the answer while the others still hold theirs.

Prints one JSON object: the process's figures before ("rss_kb", "fds") and under the load ("load_rss_kb",
"load_fds"); for slow, "final_fds" (after the server dropped the clients) and "seconds" (until it had);
for many, "status" of the whole request.
"""
import json
import os
import resource
import socket
import sys
import time


def figures(pid):
    with open(f"/proc/{pid}/status") as status:
        rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def request(port, path, whole=True):
    client = socket.create_connection(("127.0.0.1", port), timeout=30)
    head = f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
    client.sendall((head + "\r\n" if whole else head).encode())
    return client


def ended_ports():
    """The local ports of this machine's TCP connections whose peer has ended them (CLOSE_WAIT or CLOSE)."""
    ports = set()
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if fields[3] in ("08", "07"):
                ports.add(int(fields[1].split(":")[1], 16))
    return ports


def live_ports():
    with open("/proc/net/tcp") as table:
        return {int(line.split()[1].split(":")[1], 16) for line in table.readlines()[1:]}


def slow(pid, port, path, count):
    rss, fds = figures(pid)
    clients = []
    for _ in range(count):
        client = socket.socket()
        # A small receive window: the client takes nearly nothing, and never reads.
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        client.connect(("127.0.0.1", port))
        client.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
        clients.append(client)
    time.sleep(2)
    load_rss, load_fds = figures(pid)
    start = time.monotonic()
    # The server drops a client by closing its socket: what it had sent stays in the kernel until the peer
    # reads it, so the drop shows in the serving process, whose descriptors go back to where they were.
    while figures(pid)[1] > fds and time.monotonic() < start + 30:
        time.sleep(0.1)
    final_rss, final_fds = figures(pid)
    return {"rss_kb": rss, "fds": fds, "load_rss_kb": load_rss, "load_fds": load_fds, "final_fds": final_fds,
            "seconds": round(time.monotonic() - start, 1)}


def many(pid, port, path, count):
    rss, fds = figures(pid)
    clients = [request(port, "/", whole=False) for _ in range(count)]
    time.sleep(1)
    load_rss, load_fds = figures(pid)
    client = request(port, path)
    answer = b""
    try:
        while True:
            piece = client.recv(1 << 16)
            if not piece:
                break
            answer += piece
    except (socket.timeout, ConnectionResetError):
        pass
    status = int(answer.split(b" ", 2)[1]) if answer.startswith(b"HTTP/") else 0
    for other in clients:
        other.close()
    return {"rss_kb": rss, "fds": fds, "load_rss_kb": load_rss, "load_fds": load_fds, "status": status}


def main():
    resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
    mode, pid, port, path, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
    print(json.dumps((slow if mode == "slow" else many)(pid, port, path, count)))


if __name__ == "__main__":
    main()
