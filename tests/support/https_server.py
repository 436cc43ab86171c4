"""A throwaway HTTPS server for tests: http.server with ssl on 127.0.0.1, port of the system's choice.

It announces its port on descriptor 3 once it listens. The answer to a request is read from
routes/<hex of the target> (path and query) or else routes/<hex of the path> at each request, with
extra header lines from the same name plus ".headers" when present: a first line "<status> <reason>", then the body; a path
without a file gets 404. Every request is recorded as requests/<n>: its request line, its header lines,
an empty line and its body, written whole before it appears under its name.
"""
import argparse
import http.server
import os
import ssl
import threading
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    options = parser.parse_args()
    counter = {"n": 0}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        def record(self, body):
            with lock:
                counter["n"] += 1
                name = os.path.join(options.folder, "requests", str(counter["n"]))
            with open(name + ".part", "wb") as stored:
                stored.write(self.requestline.encode() + b"\n")
                stored.write(str(self.headers).encode())
                stored.write(body)
            os.rename(name + ".part", name)

        def answer(self):
            length = int(self.headers.get("Content-Length", "0"))
            self.record(self.rfile.read(length) if length else b"")
            path = urllib.parse.urlsplit(self.path).path
            route = os.path.join(options.folder, "routes", self.path.encode().hex())
            if not os.path.exists(route):
                route = os.path.join(options.folder, "routes", path.encode().hex())
            if os.path.exists(route):
                with open(route, "rb") as scripted:
                    status_line, _, body = scripted.read().partition(b"\n")
                status, _, reason = status_line.decode().partition(" ")
                self.send_response(int(status), reason)
                if os.path.exists(route + ".headers"):
                    with open(route + ".headers") as headers:
                        for line in headers.read().splitlines():
                            name, _, value = line.partition(": ")
                            self.send_header(name, value)
            else:
                body = b"not scripted"
                self.send_response(404, "Not Found")
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        do_GET = answer
        do_POST = answer

        def log_message(self, format, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options.cert, options.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    os.write(3, b"%d\n" % server.server_address[1])
    server.serve_forever()


main()
