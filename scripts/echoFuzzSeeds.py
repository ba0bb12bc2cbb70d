#!/usr/bin/env python3
"""Writes the seeds of the whole-path fuzz target (echoRequest_fuzz) from the
request corpus: one seed per corpus message, its first byte the row of the
message's test in the server's test table, then the message with its
leading provenance comment replaced by a short one of our own (a comment
still opens every seed, so the reader's comment path stays seeded).

The rows are read from the generated test table of a build
(<build>/generated/echoTests.cpp), so seeds follow the table's order; run
again whenever that order changes. Seeds the fuzzer found (any file whose
name does not end in -soap11) are left alone.

Usage: scripts/echoFuzzSeeds.py <build dir> [<corpus dir>]
  corpus dir: default ../shared/corpus/soap11 beside the checkout."""
import os
import re
import sys


def own_comment(message, name):
    """The message with its first comment replaced by one naming the seed."""
    start = message.find(b"<!--")
    end = message.find(b"-->", start)
    if start < 0 or end < 0:
        return message
    mine = ("<!-- corpus message %s -->" % name).encode("utf-8")
    return message[:start] + mine + message[end + 3:]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    table = os.path.join(sys.argv[1], "generated", "echoTests.cpp")
    corpus = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        root, "..", "shared", "corpus", "soap11")
    out = os.path.join(root, "fuzz", "corpus", "echoRequest_fuzz")

    with open(table, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("testlist["):]
    body = body[:body.index("};")]
    names = re.findall(r'"([^"]*)"', body)
    rows = {name: row for row, name in enumerate(names)}
    if len(names) > 256:
        sys.exit("more rows than one byte can pick")

    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith("-soap11"):
            os.remove(os.path.join(out, old))
    written = 0
    for folder in sorted(os.listdir(corpus)):
        path = os.path.join(corpus, folder)
        if not os.path.isdir(path):
            continue
        if folder not in rows:
            sys.exit("test %s is not in the test table" % folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith("-soap11.xml"):
                continue
            with open(os.path.join(path, name), "rb") as f:
                message = own_comment(f.read(), name)
            with open(os.path.join(out, name[:-len(".xml")]), "wb") as f:
                f.write(bytes([rows[folder]]) + message)
            written += 1
    print("%d seeds written to %s" % (written, out))


if __name__ == "__main__":
    main()
