"""Writes a catalogue of N distinct 8.3 names (P0000000 to P9999999, in a scattered order) as its
two files into FOLDER, and the names sorted, one a line, into FOLDER/names.txt for `look`.

Usage: python3 make_catalogue.py N FOLDER   (N at most 10,000,000)
"""
import struct
import sys

n = int(sys.argv[1])
out = sys.argv[2]
if n > 10**7:
    sys.exit("at most 10,000,000 names")
tail = b"JPG\0" + b"01/02/03\0" + b"\0" * 8  # ext, date, p1 and p2 of every record
names = []
with open(out + "/compfile.dat", "wb") as data:
    block = []
    for i in range(n):
        name = "P%07d" % ((i * 7919) % 10**7)  # 7919 is prime to 10**7: every name once
        block.append(name.encode() + b"\0" + tail)
        names.append(name)
        if len(block) == 100000:
            data.write(b"".join(block))
            block = []
    data.write(b"".join(block))
with open(out + "/compfile.idx", "wb") as index:
    index.write(struct.pack("<i", n))
names.sort()
with open(out + "/names.txt", "w") as text:
    text.write("\n".join(names) + "\n")
