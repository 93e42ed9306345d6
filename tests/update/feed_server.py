#!/usr/bin/env python3
"""Local feed servers for the update check tests, on 127.0.0.1 only.

    feed_server.py MODE [ARG] [--lifetime SECONDS]

Prints "PORT <n>" on the first line once listening (the port is chosen by the
system), then serves until the lifetime ends (10 s by default) and exits by
itself. Modes:

    serve FILE        HTTP, answers every GET with FILE's bytes
    unsized FILE      the same without Content-Length (the body ends when the
                      connection closes)
    tls FILE          HTTPS with a certificate made now, self-signed, for 127.0.0.1
    stream            HTTP, a 200 reply whose body never ends; when the client
                      hangs up, prints "SENT <bytes>"
    redirect LOCATION HTTP, answers every GET with 302 to LOCATION
    status CODE       HTTP, answers every GET with that status
    silent            accepts connections and never answers
    drip-body SECONDS HTTP, a 200 reply whose feed arrives one byte every
                      SECONDS (a slow or malicious server)
    drip-head SECONDS the same for the status line and headers
"""
import http.server
import os
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time


def parse_args(argv):
    lifetime = 10.0
    rest = []
    i = 0
    while i < len(argv):
        if argv[i] == "--lifetime":
            lifetime = float(argv[i + 1])
            i += 2
        else:
            rest.append(argv[i])
            i += 1
    return rest, lifetime


def announce(port):
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    mode = None
    arg = None
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.mode in ("serve", "tls", "unsized"):
            with open(self.arg, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            if self.mode != "unsized":
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif self.mode == "redirect":
            self.send_response(302)
            self.send_header("Location", self.arg)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.mode == "status":
            self.send_response(int(self.arg))
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"{}")
        elif self.mode in ("drip-body", "drip-head"):
            body = b'{"version": "9.9.9", "pad": "' + b"x" * 4096 + b'"}'
            head = b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body)
            pause = float(self.arg)
            fast, slow = (head, body) if self.mode == "drip-body" else (b"", head + body)
            try:
                self.wfile.write(fast)
                self.wfile.flush()
                for i in range(len(slow)):
                    self.wfile.write(slow[i:i + 1])
                    self.wfile.flush()
                    time.sleep(pause)
            except OSError:
                pass
        elif self.mode == "stream":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            chunk = b'{"version": "9.9.9", "pad": "' + b"x" * 65536
            sent = 0
            try:
                while True:
                    self.wfile.write(chunk)
                    sent += len(chunk)
                    chunk = b"x" * 65536
            except OSError:
                pass
            sys.stdout.write("SENT %d\n" % sent)
            sys.stdout.flush()


def make_certificate(folder):
    key = os.path.join(folder, "key.pem")
    cert = os.path.join(folder, "cert.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def main():
    args, lifetime = parse_args(sys.argv[1:])
    mode = args[0]
    arg = args[1] if len(args) > 1 else None
    # The server never outlives its lifetime, whatever the test does.
    signal.signal(signal.SIGALRM, lambda *_: os._exit(0))
    signal.setitimer(signal.ITIMER_REAL, lifetime)

    if mode == "silent":
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind(("127.0.0.1", 0))
        sock.listen(8)
        announce(sock.getsockname()[1])
        held = []
        while True:
            conn, _ = sock.accept()
            held.append(conn)  # kept open, never read, never answered

    Handler.mode = mode
    Handler.arg = arg
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if mode == "tls":
        folder = tempfile.mkdtemp(prefix="elvarin-tls-")
        cert, key = make_certificate(folder)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        for name in (cert, key):
            os.unlink(name)
        os.rmdir(folder)
    announce(server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
