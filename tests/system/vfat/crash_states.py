#!/usr/bin/env python3
"""Every state a card can be pulled in while the kernel's vfat driver
replaces boot.ini, checked.

One boot of Debian's kernel in QEMU (TCG, no KVM needed) writes boot.ini
with the real WriteBootIni (the static guest program) on one card per case,
each behind QEMU's blklogwrites driver, which logs every write and flush that
reaches the virtio disk (write cache on). From each log this builds:

- in order: the card got the first k writes, k = 0..N;
- reordered: everything before a flush, and any subset of the writes
  between that flush and the next (a card may store them in any order): all
  subsets of a span of up to SPAN_ALL writes, else a fixed sample (every
  single write, every write but one, and SAMPLE seeded random subsets);
- after return: what was flushed when WriteBootIni returned, and everything
  the card had received by then.

Each state is classified by fat_state.py. boot.ini must be the old file or
the new one, whole (for a new file: absent or new), with nothing wrong but
lost clusters or a leftover temporary file, itself whole; after return, the
new one. Then a second boot writes again on one pulled card for each kind
of in-order state that left a temporary file: the write must succeed and
leave the new file whole and no leftover. (A temporary file whose entry
points at free clusters would not do: removing it makes the kernel set the
card read-only.) Exit status 1 on any other outcome and on any failure to
run (no QEMU, no kernel).
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import threading
import time
from collections import Counter
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import fat_state  # noqa: E402

SECTOR = 512
MARK_ROOM = 64 * 1024  # Past the file system: the guest's return mark.
SPAN_ALL = 10
CARDS_PER_BOOT = 24
SAMPLE = 200
# The modules the card needs; their dependencies come from the modules.
MODULES = ["virtio_pci", "virtio_blk", "vfat", "nls_cp437", "nls_ascii",
           "nls_utf8"]
LOG_FLUSH, LOG_FUA, LOG_DISCARD, LOG_MARK = 1, 2, 4, 8
LOG_MAGIC = 0x6A736677736872


@dataclass
class TCase:
    name: str
    fat: int
    cluster_kib: int
    size_mib: int
    replacing: bool


# Each FAT type with small and large clusters, in sizes where both are
# valid for it; FAT32 with 32 KiB clusters needs 2 GiB (a sparse file).
CASES = [
    TCase("fat12-2k", 12, 2, 4, True),
    TCase("fat12-32k", 12, 32, 64, True),
    TCase("fat16-2k", 16, 2, 64, True),
    TCase("fat16-32k", 16, 32, 512, True),
    TCase("fat32-2k", 32, 2, 300, True),
    TCase("fat32-32k", 32, 32, 2100, True),
    TCase("fat32-2k-new", 32, 2, 300, False),
]


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, **kwargs)


# --- the guest ------------------------------------------------------------

def module_depends(path):
    data = path.read_bytes()
    at = data.find(b"\0depends=")
    if at < 0:
        return []
    value = data[at + 9:data.index(b"\0", at + 9)].decode()
    return [name for name in value.split(",") if name]


def resolve_modules(tree):
    """The .ko files of MODULES and what they need, dependencies first."""
    by_name = {}
    for path in tree.rglob("*.ko"):
        by_name[path.stem.replace("-", "_")] = path
    order = []

    def visit(name):
        name = name.replace("-", "_")
        if name in (item[0] for item in order):
            return
        if name not in by_name:
            raise RuntimeError("the kernel package has no module " + name)
        for dependency in module_depends(by_name[name]):
            visit(dependency)
        order.append((name, by_name[name]))

    for name in MODULES:
        visit(name)
    return order


def cpio_newc(entries):
    """A newc archive of (name, mode, data, rdev) entries."""
    out = bytearray()

    def add(name, mode, data=b"", rdev=(0, 0)):
        encoded = name.encode() + b"\0"
        fields = [len(out) + 1, mode, 0, 0, 1, 0, len(data), 0, 0, rdev[0],
                  rdev[1], len(encoded), 0]
        out.extend(b"070701" + b"".join(b"%08x" % f for f in fields))
        out.extend(encoded)
        out.extend(b"\0" * (-len(out) % 4))
        out.extend(data)
        out.extend(b"\0" * (-len(out) % 4))

    for entry in entries:
        add(*entry)
    add("TRAILER!!!", 0)
    return bytes(out)


def build_initramfs(kernel_root, guest, disks, path):
    modules_root = next((kernel_root / "lib" / "modules").iterdir())
    modules = resolve_modules(modules_root / "kernel")
    directory, regular, executable = 0o40755, 0o100644, 0o100755
    entries = [(name, directory) for name in
               ("bin", "dev", "proc", "sys", "mnt", "modules")]
    # The kernel opens the console before init runs.
    entries.append(("dev/console", 0o20600, b"", (5, 1)))
    entries.append(("bin/busybox", executable,
                    Path("/bin/busybox").read_bytes()))
    entries.append(("init", executable, (HERE / "init.sh").read_bytes()))
    entries.append(("guest", executable, Path(guest).read_bytes()))
    for name, module in modules:
        entries.append(("modules/%s.ko" % name, regular, module.read_bytes()))
    entries.append(("modules.order", regular,
                    "".join(name + "\n" for name, _ in modules).encode()))
    entries.append(("cases", regular,
                    "".join(disk + "\n" for disk in disks).encode()))
    path.write_bytes(cpio_newc(entries))


def make_card(case, image, old):
    fs_kib = case.size_mib * 1024
    with open(image, "wb") as f:
        f.truncate(fs_kib * 1024 + MARK_ROOM)
    run(["mkfs.fat", "-F", str(case.fat), "-s", str(case.cluster_kib * 2),
         "-i", "51100115", "-n", "QUILLON", str(image), str(fs_kib)])
    if case.replacing:
        source = image.parent / (image.stem + "-old.ini")
        source.write_bytes(old)
        run(["mcopy", "-i", str(image), str(source), "::/boot.ini"],
            env=dict(os.environ, MTOOLSRC="/dev/null"))


def boot(kernel_root, initramfs, cards, logs, console, timeout):
    vmlinuz = next((kernel_root / "boot").glob("vmlinuz-*"))
    argv = ["qemu-system-x86_64", "-accel", "tcg", "-m", "512", "-smp", "1",
            "-nodefaults", "-nographic", "-no-reboot", "-monitor", "none",
            "-serial", "file:" + str(console), "-kernel", str(vmlinuz),
            "-initrd", str(initramfs),
            "-append", "console=ttyS0 panic=-1 loglevel=4"]
    for index, (card, log) in enumerate(zip(cards, logs)):
        log.write_bytes(b"")
        node = ("driver=blklogwrites,node-name=card%d,"
                "file.driver=raw,file.file.driver=file,file.file.filename=%s,"
                "log.driver=file,log.filename=%s,log-sector-size=512"
                % (index, card, log))
        argv += ["-blockdev", node,
                 "-device", "virtio-blk-pci,drive=card%d,write-cache=on" % index]
    started = time.monotonic()
    try:
        subprocess.run(argv, check=True, timeout=timeout,
                       stdin=subprocess.DEVNULL, capture_output=True)
    except subprocess.CalledProcessError as error:
        raise RuntimeError("QEMU failed: " + error.stderr.decode(errors="replace"))
    except subprocess.TimeoutExpired:
        raise RuntimeError("the guest did not power off in %d s:\n%s"
                           % (timeout, console.read_text(errors="replace")))
    text = console.read_text(errors="replace")
    if "quillon: done" not in text:
        raise RuntimeError("the guest stopped early:\n" + text)
    return time.monotonic() - started, text


# --- the log ----------------------------------------------------------------

@dataclass
class TWrite:
    sector: int
    data: bytes


def read_log(path):
    """The log's writes and flushes in order: a TWrite, or None for a flush."""
    log = path.read_bytes()
    magic, version, _, sector_size = struct.unpack_from("<QQQI", log, 0)
    if magic != LOG_MAGIC or version != 1 or sector_size != SECTOR:
        raise RuntimeError("%s is no write log" % path)
    ops, at = [], SECTOR
    while at + 32 <= len(log):
        sector, count, flags, _ = struct.unpack_from("<QQQQ", log, at)
        if sector == count == flags == 0:
            break
        at += SECTOR
        if flags & LOG_DISCARD:
            raise RuntimeError("the card was sent a discard")
        if count:
            ops.append(TWrite(sector, log[at:at + count * SECTOR]))
            at += count * SECTOR
        if flags & (LOG_FLUSH | LOG_FUA):
            # A write with FUA is durable once done, as after a flush.
            ops.append(None)
    return ops


# --- the states ---------------------------------------------------------------

class TCard:
    """A work copy of the card before the boot, set to any state of its log:
    only the sectors that the log touches change between states."""

    def __init__(self, base, path, writes):
        # Sparse: the largest card is 2 GiB of mostly nothing.
        run(["cp", "--sparse=always", str(base), str(path)])
        self.path = path
        touched = set()
        for write in writes:
            touched.update(range(write.sector,
                                 write.sector + len(write.data) // SECTOR))
        self.base = {}
        with open(base, "rb") as f:
            for sector in touched:
                f.seek(sector * SECTOR)
                self.base[sector] = f.read(SECTOR)

    def sectors(self, writes):
        state = dict(self.base)
        for write in writes:
            for i in range(len(write.data) // SECTOR):
                state[write.sector + i] = write.data[i * SECTOR:(i + 1) * SECTOR]
        return state

    def write(self, state):
        with open(self.path, "r+b") as f:
            for sector in sorted(state):
                f.seek(sector * SECTOR)
                f.write(state[sector])


def spans(ops):
    """(writes before, writes of the span) for each span between flushes."""
    done, span = [], []
    for op in ops:
        if op is None:
            if span:
                yield list(done), span
            done += span
            span = []
        else:
            span.append(op)
    if span:
        yield list(done), span


def subsets(count, seed):
    """Index sets of a span: all of them for a small span, else a sample."""
    if count <= SPAN_ALL:
        for bits in range(1 << count):
            yield [i for i in range(count) if bits >> i & 1]
        return
    yield []
    yield list(range(count))
    for i in range(count):
        yield [i]
        yield [j for j in range(count) if j != i]
    chooser = random.Random(seed)
    for _ in range(SAMPLE):
        yield sorted(chooser.sample(range(count), chooser.randint(1, count - 1)))


@dataclass
class TCaseResult:
    case: TCase
    writes: int
    flushes: int
    in_order: Counter
    reordered: Counter
    sampled: bool
    after_return: list
    bad: list
    # (k, label, writes): the first in-order state of each kind that leaves
    # a temporary file, for the next write to clean up.
    leftovers: list


def check_case(case, base, log, work, old, new, jobs):
    ops = read_log(log)
    mark = (base.stat().st_size - SECTOR) // SECTOR
    marks = [i for i, op in enumerate(ops) if op is not None and op.sector == mark]
    if len(marks) != 1:
        raise RuntimeError("%s: %d return marks in the log" % (case.name, len(marks)))
    returned = marks[0]
    ops = ops[:returned] + ops[returned + 1:]
    writes = [op for op in ops if op is not None]
    received = sum(1 for op in ops[:returned] if op is not None)
    last_flush = max((i for i, op in enumerate(ops[:returned]) if op is None),
                     default=-1)
    flushed = sum(1 for op in ops[:max(last_flush, 0)] if op is not None)

    # The states, as lists of writes in log order.
    in_order = [writes[:k] for k in range(len(writes) + 1)]
    reordered, sampled = [], False
    for number, (before, span) in enumerate(spans(ops)):
        sampled |= len(span) > SPAN_ALL
        for chosen in subsets(len(span), "%s/%d" % (case.name, number)):
            reordered.append(before + [span[i] for i in chosen])
    after = [("flushed at return", writes[:flushed]),
             ("received by return", writes[:received])]

    allowed = {"old", "new"} if case.replacing else {"absent", "new"}

    def whole(state, files):
        return (state.is_whole(files) and
                "damaged temporary file" not in state.notes)
    local = threading.local()
    cards = []
    cache, lock = {}, threading.Lock()

    def classify(state):
        if not hasattr(local, "card"):
            with lock:
                local.card = TCard(base, work / ("%s-%d.img" % (case.name, len(cards))),
                                   writes)
                cards.append(local.card)
        sectors = local.card.sectors(state)
        key = hashlib.sha1(b"".join(sectors[s] for s in sorted(sectors))).digest()
        with lock:
            if key in cache:
                return cache[key]
        local.card.write(sectors)
        result = fat_state.classify(str(local.card.path), old if case.replacing
                                    else None, new)
        with lock:
            cache[key] = result
        return result

    everything = in_order + reordered + [state for _, state in after]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = list(pool.map(classify, everything))
    for card in cards:
        card.path.unlink()
    in_order_results = results[:len(in_order)]
    reordered_results = results[len(in_order):len(in_order) + len(reordered)]
    after_results = results[len(in_order) + len(reordered):]

    bad = []
    for k, state in enumerate(in_order_results):
        if not whole(state, allowed):
            bad.append("in order, first %d writes: %s" % (k, state.label()))
    for states, state in zip(reordered, reordered_results):
        if not whole(state, allowed):
            bad.append("reordered, %d writes: %s" % (len(states), state.label()))
    for (what, _), state in zip(after, after_results):
        if not whole(state, {"new"}):
            bad.append("%s: %s" % (what, state.label()))
    leftovers, seen = [], set()
    for k, state in enumerate(in_order_results):
        if "temporary file" in state.notes and state.label() not in seen:
            seen.add(state.label())
            leftovers.append((k, state.label(), in_order[k]))
    return TCaseResult(
        case, len(writes), ops.count(None),
        Counter(s.label() for s in in_order_results),
        Counter(s.label() for s in reordered_results), sampled,
        [(what, state.label()) for (what, _), state in zip(after, after_results)],
        bad, leftovers)


def report(result):
    def counts(counter):
        return ", ".join("%s %d" % (label, n) for label, n in sorted(counter.items()))

    def bad(kind):
        found = [line for line in result.bad if line.startswith(kind)]
        lost = [line for line in found if ": old" not in line and
                ": new" not in line and (": absent" not in line or
                                         result.case.replacing)]
        return "%d (%d without a whole boot.ini)" % (len(found), len(lost))

    r = result
    print("%s (FAT%d, %d KiB clusters, %s): %d writes, %d flushes"
          % (r.case.name, r.case.fat, r.case.cluster_kib,
             "replacing boot.ini" if r.case.replacing else "new boot.ini",
             r.writes, r.flushes))
    print("  in order:  %d states, bad %s: %s"
          % (sum(r.in_order.values()), bad("in order"), counts(r.in_order)))
    print("  reordered: %d states (%s), bad %s: %s"
          % (sum(r.reordered.values()),
             "sampled" if r.sampled else "all subsets", bad("reordered"),
             counts(r.reordered)))
    for what, label in r.after_return:
        print("  %s: %s" % (what, label))
    for line in r.bad[:12]:
        print("    bad: " + line)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--guest", required=True, help="the static guest program")
    parser.add_argument("--work", required=True, help="a folder for images and logs")
    parser.add_argument("--cases", help="comma-separated case names (default: all)")
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 1, 8))
    parser.add_argument("--timeout", type=int, default=1200,
                        help="seconds the guest may take")
    parser.add_argument("--again", action="store_true",
                        help="classify the logs of the last run again, no boot")
    args = parser.parse_args(argv)
    cases = CASES
    if args.cases:
        wanted = args.cases.split(",")
        cases = [case for case in CASES if case.name in wanted]
    work = Path(args.work)
    started = time.monotonic()
    old = run([args.guest, "print", "old"]).stdout
    new = run([args.guest, "print", "new"]).stdout
    bases = [work / (case.name + "-before.img") for case in cases]
    cards = [work / (case.name + ".img") for case in cases]
    logs = [work / (case.name + ".log") for case in cases]
    disks = ["vd" + chr(ord("a") + i) for i in range(len(cases))]
    if args.again:
        console = (work / "console.log").read_text(errors="replace")
    else:
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
        kernel = Path(subprocess.run(
            [str(HERE / "guest_kernel.sh")], check=True, stdout=subprocess.PIPE,
            text=True).stdout.strip())
        for case, base, card in zip(cases, bases, cards):
            make_card(case, base, old)
            run(["cp", "--sparse=always", str(base), str(card)])
        build_initramfs(kernel, args.guest, disks, work / "initramfs.cpio")
        guest_seconds, console = boot(kernel, work / "initramfs.cpio", cards,
                                      logs, work / "console.log", args.timeout)
        print("guest: %s, %d cards, %.0f s" % (kernel.name, len(cases),
                                               guest_seconds))
    failed = False
    for disk, case in zip(disks, cases):
        if "quillon: %s written, status 0" % disk not in console:
            print("%s: the guest's write failed:\n%s" % (case.name, console))
            failed = True
    checked = time.monotonic()
    results = []
    for case, base, log in zip(cases, bases, logs):
        result = check_case(case, base, log, work, old, new, args.jobs)
        report(result)
        results.append(result)
        failed |= bool(result.bad)
    print("classified in %.0f s" % (time.monotonic() - checked))
    if not args.again:
        failed |= not next_write(kernel, args, work, zip(bases, results), new)
    print("%.0f s in all" % (time.monotonic() - started))
    return 1 if failed else 0


def next_write(kernel, args, work, cases, new):
    """The write after a pull that left a temporary file, whole or damaged:
    its clean-up removes it, and the card ends whole with the new file."""
    pulled = []
    for base, result in cases:
        for k, label, writes in result.leftovers:
            image = work / ("%s-pulled-%d.img" % (result.case.name, k))
            card = TCard(base, image, writes)
            card.write(card.sectors(writes))
            pulled.append((result.case, k, label, image))
    ok = True
    # One boot for every CARDS_PER_BOOT cards: a PC has 32 PCI slots.
    for first in range(0, len(pulled), CARDS_PER_BOOT):
        chunk = pulled[first:first + CARDS_PER_BOOT]
        disks = ["vd" + chr(ord("a") + i) for i in range(len(chunk))]
        initramfs = work / ("initramfs-next-%d.cpio" % first)
        build_initramfs(kernel, args.guest, disks, initramfs)
        logs = [work / ("next-%d.log" % (first + i)) for i in range(len(chunk))]
        console_log = work / ("console-next-%d.log" % first)
        seconds, console = boot(kernel, initramfs,
                                [image for *_, image in chunk], logs,
                                console_log, args.timeout)
        print("the next write, on %d pulled cards (%.0f s):"
              % (len(chunk), seconds))
        for disk, (case, k, label, image) in zip(disks, chunk):
            written = "quillon: %s written, status 0" % disk in console
            state = fat_state.classify(str(image), None, new)
            good = (written and state.is_whole({"new"}) and
                    "temporary file" not in state.notes)
            ok &= good
            print("  %s, pulled after %d writes (%s): %s%s"
                  % (case.name, k, label, state.label(),
                     "" if written else ", the write failed"))
        if not ok:
            print(console)
    return ok


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (RuntimeError, OSError, subprocess.CalledProcessError) as error:
        detail = getattr(error, "stderr", None)
        print("crash_states.py: %s%s" % (error, "\n" + detail.decode(errors="replace")
                                         if isinstance(detail, bytes) else ""))
        sys.exit(1)
