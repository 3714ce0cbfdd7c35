#!/usr/bin/env python3
"""Creates COUNT files of SIZE random bytes under DIR in one process, spread over 100
sub-folders (d0 .. d99, file fN.bin, or fPREFIXN.bin): bench/makefiles.py DIR COUNT SIZE [PREFIX]"""
import os
import sys

root, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
prefix = sys.argv[4] if len(sys.argv) > 4 else ""
for d in range(min(100, count + 1)):
    os.makedirs(os.path.join(root, f"d{d}"), exist_ok=True)
block = os.urandom(size * 64)
for i in range(1, count + 1):
    # Each file gets its own bytes: a slice of a random block at a moving offset.
    offset = (i * 4099) % (len(block) - size)
    with open(os.path.join(root, f"d{i % 100}", f"f{prefix}{i}.bin"), "wb") as f:
        f.write(block[offset:offset + size])
