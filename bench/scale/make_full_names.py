"""Writes N distinct phone-camera names ("IMG_20230704_012301.jpg"), one a line, in a scattered
order, to FILE. Names of SET 1 and SET 2 never meet, and sort among each other: a second set is
added all over the index of the first, not behind it.

Usage: python3 make_full_names.py N SET FILE   (N at most 100,000,000; SET 0 to 99)
"""
import random
import sys

n, which, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
if n > 10**8 or not 0 <= which < 100:
    sys.exit("at most 100,000,000 names, sets 0 to 99")
order = list(range(n))
random.Random(which).shuffle(order)
with open(out, "w") as names:
    for start in range(0, n, 100000):
        names.write("".join("IMG_%08d_%06d.jpg\n" % (20230000 + i // 1000, (i % 1000) * 100 + which)
                            for i in order[start:start + 100000]))
