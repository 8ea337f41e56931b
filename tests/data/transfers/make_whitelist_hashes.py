#!/usr/bin/env python3
# Writes whitelist_hashes.tsv: text, passes and the expected iterated SHA-512
# (pass 1 over the UTF-8 text, every further pass over the lower-case hex of
# the previous digest), computed with hashlib independently of the program.
import hashlib
import os

CASES = [
    ("", 1),
    ("", 3),
    ("abc", 1),
    ("abc", 2),
    ("20240115" + "5260250274", 1),
    ("20240115" + "5260250274" + "61109010140000071219812874", 5000),
    ("20240229" + "1234563218" + "29105000997603123456789123", 7),
    ("Zażółć gęślą jaźń", 2),
]


def iterated(text, passes):
    digest = hashlib.sha512(text.encode("utf-8")).hexdigest()
    for _ in range(passes - 1):
        digest = hashlib.sha512(digest.encode("ascii")).hexdigest()
    return digest


here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "whitelist_hashes.tsv"), "w", encoding="utf-8", newline="\n") as f:
    for text, passes in CASES:
        f.write(f"{text}\t{passes}\t{iterated(text, passes)}\n")
