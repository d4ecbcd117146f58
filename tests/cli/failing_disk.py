#!/usr/bin/env python3
"""Failing disks. Each command runs with one failing call at each position N (write, fsync,
close, rename, link and read, through the preloaded fault library), under a file size limit,
and killed at random moments. After every run each file the command writes is either as it
was before or as a clean run writes it, never cut or empty; a run that ends with status 0 has
written every file whole; Zolvent.ini is never rewritten; a backup folder is there only when
complete.

Usage: failing_disk.py ZOLVENT FAULT_SHIM SAMPLE_MDB [quick]
"""
import hashlib
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

zolvent, shim, sample = (os.path.realpath(a) for a in sys.argv[1:4])
quick = len(sys.argv) > 4 and sys.argv[4] == "quick"
root = tempfile.mkdtemp(prefix="zolvent-disk-")
home = os.path.join(root, "home")
www = os.path.join(root, "www")
backups = os.path.join(root, "bk")
failures = []
stats = {"runs": 0, "faulted": 0, "failed_status": 0, "bad_with_0": 0, "bad_any": 0}


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


def run(args, env=None, limit_kb=None, timeout=120):
    cmd = [zolvent, "--home", home] + args

    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        if limit_kb is not None:
            import resource
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_kb * 1024, limit_kb * 1024))

    full_env = dict(os.environ)
    full_env.update(env or {})
    p = subprocess.run(cmd, env=full_env, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=timeout, preexec_fn=limit)
    return p.returncode, p.stdout.decode(errors="replace") + p.stderr.decode(errors="replace")


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def ignored(rel):
    # The repository is checked by SQLite itself; a single page's include is named by the time.
    # The single page names its include by the time (in its own text too).
    parts = rel.split(os.sep)
    return (parts[0] == "Database" or "FilInc" in parts or rel.startswith("bk" + os.sep)
            or parts[-1] == "Q.asp")


def snapshot():
    """Every file under the program folder and the sites, by relative path."""
    out = {}
    for base, label in ((home, "home"), (www, "www")):
        for d, _, files in os.walk(base):
            for name in files:
                full = os.path.join(d, name)
                rel = os.path.relpath(full, base)
                if not ignored(rel):
                    out[label + os.sep + rel] = digest(full)
    return out


def restore(saved):
    for base in (home, www):
        shutil.rmtree(base, ignore_errors=True)
    shutil.copytree(os.path.join(saved, "home"), home, symlinks=True)
    shutil.copytree(os.path.join(saved, "www"), www, symlinks=True)
    shutil.rmtree(backups, ignore_errors=True)


def save(to):
    shutil.rmtree(to, ignore_errors=True)
    shutil.copytree(home, os.path.join(to, "home"), symlinks=True)
    shutil.copytree(www, os.path.join(to, "www"), symlinks=True)


def backup_folders():
    out = []
    for d, dirs, _ in os.walk(backups):
        for name in dirs:
            if d != backups and os.path.dirname(d) == backups:
                out.append(os.path.join(d, name))
    return out


def check_backups(status, what, output=""):
    """A backup folder is whole or absent; a failed run leaves none, unless only the note
    LogFaiBackup.txt could not be written after the copy (the run says so)."""
    bad = False
    folders = backup_folders()
    for folder in folders:
        if folder.endswith(".part"):
            if status == 0:
                fail(f"{what}: a half copy {folder} left after success")
                bad = True
            continue
        copy = os.path.join(folder, "Database", "Zolvent.MDB")
        try:
            con = sqlite3.connect(f"file:{copy}?mode=ro", uri=True)
            ok = con.execute("pragma integrity_check").fetchone()[0]
            n = con.execute("select count(*) from Progetti").fetchone()[0]
            con.close()
            if ok != "ok" or n != 1:
                raise ValueError(f"{ok}, {n} projects")
        except Exception as e:  # noqa: BLE001
            fail(f"{what}: repository copy {copy} not whole: {e}")
            bad = True
        for rel in ("Zolvent.ini", os.path.join("LOG", "ArchivioTabelleCampi(1).txt")):
            src, dst = os.path.join(home, rel), os.path.join(folder, rel)
            if not os.path.isfile(dst) or digest(src) != digest(dst):
                fail(f"{what}: {dst} missing or not the same as {src}")
                bad = True
    whole = [f for f in folders if not f.endswith(".part")]
    if status == 0 and not whole:
        fail(f"{what}: status 0 and no backup folder")
        bad = True
    if status != 0 and whole and "ma non annotata" not in output:
        fail(f"{what}: status {status} and a backup folder {whole}")
        bad = True
    return bad


def judge(what, status, output, old, new, settings):
    """Counts and reports outputs that are neither the old nor the new file."""
    now = snapshot()
    bad = []
    for rel in sorted(set(old) | set(new) | set(now)):
        if now.get(rel) in (old.get(rel), new.get(rel)):
            continue
        bad.append(rel)
    if "terminate called" in output or status < 0 or status > 2:
        fail(f"{what}: status {status}, crashed: {output[-400:]}")
    if digest(os.path.join(home, "Zolvent.ini")) != settings:
        fail(f"{what}: Zolvent.ini rewritten")
    if status == 0:
        unchanged = [rel for rel in new if now.get(rel) != new.get(rel)]
        bad += [r for r in unchanged if r not in bad]
    if bad:
        key = "bad_with_0" if status == 0 else "bad_any"
        stats[key] += 1
        fail(f"{what}: status {status}, damaged or not written: {bad[:5]}: {output[-300:]}")
    return not bad


def prepare():
    os.makedirs(www, exist_ok=True)
    status, out = run(["init"])
    assert status == 0, out
    with open(os.path.join(home, "Zolvent.ini"), "ab") as f:
        f.write(f"[Backup]\r\nRadice={backups}\r\n".encode())
    for args in (["project", "add", "--name", "P", "--source", sample, "--dest",
                  os.path.join(www, "P")],
                 ["--yes", "import", "P"], ["select", "P", "--all"],
                 ["--no", "generate", "P", "--no-aruba"],
                 ["single", "P", "--page", "Q", "--no-aruba"]):
        status, out = run(args)
        assert status == 0, (args, out)
    # The documents are only copied by init: left out, every restore and look is quicker.
    for name in os.listdir(os.path.join(home, "LOG")):
        if name.lower().endswith((".pdf", ".docx")):
            os.remove(os.path.join(home, "LOG", name))
    # The old state: every file one line longer than a run writes it.
    for base in (home, www):
        for d, _, files in os.walk(base):
            for name in files:
                rel = os.path.relpath(os.path.join(d, name), base)
                if not ignored(rel) and name != "Zolvent.ini":
                    with open(os.path.join(d, name), "ab") as f:
                        f.write(b"vecchio\r\n")


COMMANDS = [
    ("generate", ["--no", "generate", "P", "--no-aruba"]),
    ("single", ["--yes", "single", "P", "--page", "Q", "--no-aruba"]),
    ("archive", ["archive", "P"]),
    ("definitions", ["definitions", "P"]),
    ("backup", ["backup"]),
    ("project list", ["project", "list"]),
]
KINDS = ["write", "fsync", "close", "rename", "link", "read"]


def main():
    prepare()
    old_dir = os.path.join(root, "old")
    save(old_dir)
    settings = digest(os.path.join(home, "Zolvent.ini"))
    for name, args in COMMANDS:
        restore(old_dir)
        old = snapshot()
        status, out = run(args)
        if status != 0:
            fail(f"{name}: clean run status {status}: {out[-400:]}")
            continue
        new = snapshot()
        new_dir = os.path.join(root, "new")
        save(new_dir)
        if name == "backup":
            check_backups(status, f"{name} clean")
        for kind in KINDS:
            count_file = os.path.join(root, "count")
            restore(old_dir)
            env = {"LD_PRELOAD": shim, "ZOLVENT_FAULT_CALL": kind, "ZOLVENT_FAULT_AT": "0",
                   "ZOLVENT_FAULT_COUNT": count_file}
            run(args, env)
            with open(count_file) as f:
                count = int(f.read())
            positions = list(range(1, count + 1))
            cap = 10 if quick else 120
            if len(positions) > cap:
                step = len(positions) / cap
                positions = sorted({positions[int(i * step)] for i in range(cap)} | {count})
            for n in positions:
                restore(old_dir)
                for errno_name in (["EIO", "ENOSPC"] if kind == "write" and not quick else ["EIO"]):
                    if errno_name == "ENOSPC":
                        restore(old_dir)
                    env.update({"ZOLVENT_FAULT_AT": str(n), "ZOLVENT_FAULT_ERRNO": errno_name})
                    status, out = run(args, env)
                    stats["runs"] += 1
                    stats["faulted"] += 1
                    if status != 0:
                        stats["failed_status"] += 1
                    what = f"{name}, {kind} {n}/{count} {errno_name}"
                    judge(what, status, out, old, new, settings)
                    if name == "backup":
                        check_backups(status, what, out)
                        # A later backup in the same hour is not stopped by a failed one.
                        if status != 0 and "ma non annotata" not in out:
                            s2, o2 = run(args)
                            if s2 != 0 or "Backup effettuato" not in o2:
                                fail(f"{what}: the next backup: {s2}: {o2[-300:]}")
        # A file size limit: the disk fills up while a file is written.
        for kb in (1, 2, 4, 8, 16, 64):
            restore(old_dir)
            status, out = run(args, limit_kb=kb)
            stats["runs"] += 1
            what = f"{name}, file size limit {kb} KB"
            judge(what, status, out, old, new, settings)
            if name == "backup":
                check_backups(status, what, out)
        # Killed at a random moment: no half file under a target's name.
        rng = random.Random(name)
        for i in range(3 if quick else 8):
            restore(old_dir)
            p = subprocess.Popen([zolvent, "--home", home] + args, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.0, 0.25))
            p.kill()
            p.wait()
            stats["runs"] += 1
            now = snapshot()
            for rel, h in now.items():
                if h not in (old.get(rel), new.get(rel)) and not rel.endswith(".zolvent-tmp"):
                    fail(f"{name} killed ({i}): {rel} neither old nor new")
            if name == "backup":
                for folder in backup_folders():
                    if not folder.endswith(".part"):
                        check_backups(0, f"backup killed ({i})")
                status, out = run(args)
                if status != 0:
                    fail(f"backup after a killed one: {status}: {out[-300:]}")

    # A repository write killed half way leaves its journal; the backup copies the repository
    # as its last commit left it.
    restore(old_dir)
    for i in range(3 if quick else 6):
        p = subprocess.Popen([zolvent, "--home", home, "--yes", "import", "P"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        time.sleep(0.05 + 0.05 * i)
        p.kill()
        p.wait()
        shutil.rmtree(backups, ignore_errors=True)
        status, out = run(["backup"])
        stats["runs"] += 1
        if status != 0:
            fail(f"backup after a killed import: {status}: {out[-300:]}")
        check_backups(status, f"backup after a killed import ({i})")
        status, out = run(["project", "show", "P"])
        if status != 0:
            fail(f"repository after a killed import: {out[-300:]}")

    print("runs {runs}, faulted {faulted}, ended with status != 0: {failed_status}, "
          "damaged or unwritten with status 0: {bad_with_0}, damaged with status != 0: "
          "{bad_any}".format(**stats))
    shutil.rmtree(root, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)
    print("ok")


main()
