#!/usr/bin/env python3
"""Serves the built page on localhost the way a real host should: each file's precompressed
copy beside it (FILE.br, else FILE.gz) to a browser that accepts that encoding, with the
original's Content-Type, Content-Encoding and Vary: Accept-Encoding; the file as it is
otherwise, and whenever its copy is older than it.

    serve.py FOLDER PORT
"""
import email.utils
import http.server
import os
import sys

# (suffix of the copy, Content-Encoding), best first.
ENCODINGS = [(".br", "br"), (".gz", "gzip")]
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}


def accepted(header):
    """The encodings an Accept-Encoding header allows (q=0 refuses one)."""
    names = set()
    for part in header.split(","):
        name, *params = [p.strip() for p in part.split(";")]
        quality = 1.0
        for param in params:
            key, _, value = param.partition("=")
            if key.strip() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if quality > 0:
            names.add(name.lower())
    return names


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or path.endswith((".br", ".gz")):
            return super().send_head()
        allowed = accepted(self.headers.get("Accept-Encoding", ""))
        sent, encoding = path, None
        for suffix, name in ENCODINGS:
            copy = path + suffix
            if name in allowed and os.path.isfile(copy) and \
                    os.path.getmtime(copy) >= os.path.getmtime(path):
                sent, encoding = copy, name
                break
        body = open(sent, "rb")
        stat = os.fstat(body.fileno())
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        # The page and its files change together with each build: ask before reusing.
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return body


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = lambda *args, **kwargs: Handler(*args, directory=folder, **kwargs)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


main()
