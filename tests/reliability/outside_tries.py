#!/usr/bin/env python3
"""Faults from outside the program on tavrolin-cli delete, by hand (not part of ctest).

A catalogue of 20,000 names is made once with `tavrolin-cli add`, each name with its own
extension and date, and copied afresh for every run. Each run deletes 50 names (the first slot,
the last, neighbours and others spread over the file) under one outside fault:

  pwrite N, pread N    strace -f -e inject=pwrite64|pread64:error=EIO:when=N, N swept over the run
  fdatasync N          likewise for the flushes
  rw N                 the Nth pwrite64 and the Nth pread64 both failing
  KIND+                any of these failing call N and every later one
  fiu, fiu=P           fiu-run -x, random POSIX read and write faults at probability 0.02 (or P), 50 runs
  kill                 SIGKILL at a random moment of the run (seeded)

After each run a fresh tool opens the catalogue (count, list, check) and the files are read
slot by slot: every name printed "deleted" must be gone, the names asked for must be gone all
together or not at all (one delete is one pass), every name the run was not asked to delete must be there once with its own
extension and date, no name counted twice, and the count must be what list shows. Prints one line per damaged run and the figures at the end.

  python3 tests/reliability/outside_tries.py build/cli/tavrolin-cli /tmp/outside [kinds...]
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import time

NAMES = [f"N{i}" for i in range(20000)]
BATCH = 1000  # each batch of adds gets its own date
# The system calls each strace kind fails; "rw" fails the Nth of each of both kinds.
SYSCALLS = {"pwrite": "pwrite64", "pread": "pread64", "fdatasync": "fdatasync", "rw": "pwrite64,pread64"}


def expected_record(i):
    return f"{i % 1000:03d}", f"01/{i // BATCH + 1:02d}/03"


def cli(tool, home, *args, **kwargs):
    return subprocess.run([tool, "--home", home, *args], capture_output=True, text=True, **kwargs)


def make_pristine(tool, home):
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    for first in range(0, len(NAMES), BATCH):
        files = [f"{NAMES[i]}.{expected_record(i)[0]}" for i in range(first, first + BATCH)]
        done = cli(tool, home, "add", "--date", expected_record(first)[1], *files)
        assert done.returncode == 0, done.stderr


def targets():
    # Slots 0 and 19999, the neighbours 10000 and 10001, and 46 more spread over the file.
    slots = [0, 19999, 10000, 10001] + [173 + 433 * k for k in range(46)]
    return [NAMES[s] for s in slots]


def read_slots(home):
    with open(os.path.join(home, "compfile.idx"), "rb") as f:
        count = int.from_bytes(f.read(4), "little", signed=True)
    with open(os.path.join(home, "compfile.dat"), "rb") as f:
        data = f.read()
    records = []
    for slot in range(min(count, len(data) // 30)):
        rec = data[slot * 30:slot * 30 + 30]
        field = lambda a, b: rec[a:b].split(b"\0")[0].decode("latin-1")
        records.append((field(0, 9), field(9, 13), field(13, 22)))
    return count, records


def check(tool, home, printed_deleted, asked):
    """Returns the list of damages found."""
    damages = []
    counted = cli(tool, home, "count")
    if counted.returncode != 0:
        return [f"does not open: {counted.stderr.strip()}"]
    listed = cli(tool, home, "list").stdout.split()
    if int(counted.stdout.strip()) != len(listed):
        damages.append(f"count {counted.stdout.strip()} but list shows {len(listed)}")
    seen = {}
    for name in listed:
        seen[name] = seen.get(name, 0) + 1
    doubled = [n for n, k in seen.items() if k > 1]
    if doubled:
        damages.append(f"counted twice: {doubled[:5]}")
    stayed = [n for n in printed_deleted if n in seen]
    if stayed:
        damages.append(f"printed deleted but listed: {stayed[:5]}")
    if printed_deleted:
        checked = cli(tool, home, "check", *printed_deleted).stdout.split("\n")
        present = [line for line in checked if line.startswith("present")]
        if present:
            damages.append(f"printed deleted but check finds: {present[:3]}")
    # The names of one delete go in one pass, all of them or none: a kill after the pass and
    # before (or while) its lines are printed leaves names gone unprinted, but never some of them.
    gone = [n for n in asked if n not in seen]
    if 0 < len(gone) < len(asked):
        damages.append(f"{len(gone)} of {len(asked)} names gone: a delete that was neither done nor undone")
    lost = [n for n in NAMES if n not in asked and n not in seen]
    if lost:
        damages.append(f"lost {len(lost)} names never asked to be deleted: {lost[:5]}")
    count, records = read_slots(home)
    index = {n: i for i, n in enumerate(NAMES)}
    mixed = [r for r in records if r[0] in index and (r[1], r[2]) != expected_record(index[r[0]])]
    if mixed:
        damages.append(f"{len(mixed)} records with another's extension or date: {mixed[:3]}")
    strangers = [r for r in records if r[0] not in index]
    if strangers:
        damages.append(f"{len(strangers)} records nobody wrote: {strangers[:3]}")
    return damages


def printed_deleted(out):
    return [line.split("\t", 1)[1] for line in out.split("\n") if line.startswith("deleted\t")]


def calls_made(tool, home, syscall, asked):
    trace = subprocess.run(["strace", "-f", "-c", "-e", f"trace={syscall}", tool, "--home", home, "delete", *asked],
                           capture_output=True, text=True)
    for line in trace.stderr.split("\n"):
        fields = line.split()
        if fields and fields[-1] == syscall:
            return int(fields[3])
    return 0


def main():
    tool, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    kinds = sys.argv[3:] or ["pwrite", "pread", "fdatasync", "pwrite+", "pread+", "fdatasync+", "rw+", "fiu", "fiu=0.1", "kill"]
    pristine, home = os.path.join(work, "pristine"), os.path.join(work, "cat")
    make_pristine(tool, pristine)
    asked = targets()
    fresh = lambda: (shutil.rmtree(home, ignore_errors=True), shutil.copytree(pristine, home))
    figures = {}

    def run(kind, label, command, kill_after=None):
        fresh()
        started = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if kill_after is not None:
            time.sleep(kill_after)
            started.send_signal(signal.SIGKILL)
        out, err = started.communicate()
        damages = check(tool, home, printed_deleted(out), set(asked))
        runs, damaged = figures.get(kind, (0, 0))
        figures[kind] = (runs + 1, damaged + bool(damages))
        if damages:
            messages = len([line for line in err.split("\n") if line.startswith("TavroLin:")])
            print(f"{kind} {label}: exit {started.returncode}, {len(printed_deleted(out))} printed deleted, "
                  f"{messages} store messages; " + "; ".join(damages), flush=True)

    delete = [tool, "--home", home, "delete", *asked]
    for kind in kinds:
        if kind.rstrip("+") in SYSCALLS:
            syscalls = SYSCALLS[kind.rstrip("+")]
            fresh()
            total = calls_made(tool, home, syscalls.split(",")[0], asked)
            print(f"{syscalls.split(',')[0]} calls in a delete of {len(asked)} names: {total}", flush=True)
            for n in range(1, total + 1):
                when = f"{n}+" if kind.endswith("+") else f"{n}"
                run(kind, f"N={when}", ["strace", "-f", "-o", "/dev/null", "-e", f"trace={syscalls}", "-e",
                                        f"inject={syscalls}:error=EIO:when={when}", *delete])
        elif kind.startswith("fiu"):
            probability = kind.partition("=")[2] or "0.02"
            for k in range(50):
                run(kind, f"run {k}", ["fiu-run", "-x", "-c",
                                       f"enable_random name=posix/io/rw/*,probability={probability}", *delete])
        elif kind == "kill":
            fresh()
            start = time.monotonic()
            subprocess.run(delete, capture_output=True)
            full = time.monotonic() - start
            chance = random.Random(20261222)
            for k in range(20):
                run(kind, f"run {k}", delete, kill_after=chance.uniform(full * 0.05, full * 0.95))
    for kind, (runs, damaged) in figures.items():
        print(f"[ figures ] {kind}: {runs} runs, {damaged} damaged")


if __name__ == "__main__":
    main()
