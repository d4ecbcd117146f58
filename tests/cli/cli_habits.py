#!/usr/bin/env python3
"""The habits every command shares: help texts, global options, questions, exit statuses,
messages and the progress line on a terminal. Runs the real program on real program folders.

usage: cli_habits.py ZOLVENT ZOLVENT_MKLARGE TEST_NAME
"""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ZOLVENT = MKLARGE = None

# Every error line of the command line starts with this.
ERROR = "[Errore] "


def error_lines(err):
    """The lines of stderr that are not warnings or the usage that follows a usage error."""
    return [l for l in err.splitlines() if l and not l.startswith(("Uso: ", "[Attenzione]"))]


def run(*args, home=None, stdin=subprocess.DEVNULL):
    cmd = [ZOLVENT] + (["--home", home] if home else []) + list(args)
    p = subprocess.run(cmd, stdin=stdin, capture_output=True, text=True, timeout=600)
    return p.returncode, p.stdout, p.stderr


def run_tty(args, answer=None, timeout=600):
    """Runs zolvent on a pseudo-terminal; answers each question with `answer`. Returns
    (exit status, everything written to the terminal)."""
    master, slave = pty.openpty()
    p = subprocess.Popen([ZOLVENT] + args, stdin=slave, stdout=slave, stderr=slave, close_fds=True)
    os.close(slave)
    out = b""
    answered = 0
    deadline = time.time() + timeout
    while time.time() < deadline:
        r, _, _ = select.select([master], [], [], 0.2)
        if r:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
            asked = out.count(b"[S/n] ") + out.count(b"[s/N] ")
            if answer is not None and asked > answered:
                os.write(master, answer.encode() + b"\n")
                answered = asked
        elif p.poll() is not None:
            break
    p.wait(timeout=60)
    os.close(master)
    return p.returncode, out.decode("utf-8", "replace").replace("\r\n", "\n")


class Folder:
    """A program folder with a project on a small Access database of our own writer."""

    def __init__(self, tables=3):
        self.dir = tempfile.mkdtemp(prefix="zolvent-cli-")
        self.home = os.path.join(self.dir, "home")
        self.mdb = os.path.join(self.dir, "Piccolo.mdb")
        rc, out, err = run("init", home=self.home)
        assert rc == 0, err
        subprocess.run([MKLARGE, self.mdb, str(tables), "4", "1"], check=True)
        rc, out, err = run("project", "add", "--name", "Piccolo", "--source", self.mdb,
                           "--dest", os.path.join(self.dir, "www", "Piccolo"), "--author", "Test", home=self.home)
        assert rc == 0, err
        self.id = out.strip()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run(self, *args, **kw):
        return run(*args, home=self.home, **kw)


def command_names():
    rc, out, _ = run("--help")
    assert rc == 0
    names = []
    listing = out.split("Comandi", 1)[1]
    for line in listing.splitlines():
        m = re.match(r"^  ([a-z][a-z-]*)\b", line)
        if m:
            names.append(m.group(1))
    return names


class Help(unittest.TestCase):
    def test_every_command_prints_its_usage(self):
        names = command_names()
        for expected in ("init", "project", "inspect", "import", "archive", "process", "select", "generate",
                         "rebuild", "compact", "backup", "help"):
            self.assertIn(expected, names)
        empty = tempfile.mkdtemp()  # no program folder: help needs none
        try:
            for name in names:
                for args in ([name, "--help"], [name, "-h"], ["help", name], ["--help", name],
                             ["--home", empty, name, "--quiet", "-h"]):
                    with self.subTest(args=args):
                        rc, out, err = run(*args)
                        self.assertEqual(rc, 0, err)
                        self.assertEqual(err, "")
                        self.assertTrue(out.startswith("Uso: zolvent [opzioni globali] " + name), out)
                        self.assertIn("Stato di uscita: 0", out)
                        self.assertIn("2 uso errato", out)
        finally:
            shutil.rmtree(empty)
        rc, out, _ = run("--help")
        self.assertIn("Stato di uscita: 0", out)

    def test_windows_answer_help_and_version_without_a_display(self):
        windows = os.path.join(os.path.dirname(ZOLVENT), "zolvent-windows")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for args, text in ((["--help"], "Uso: zolvent-windows"), (["-h"], "Uso: zolvent-windows"),
                           (["--version"], "zolvent-windows ")):
            with self.subTest(args=args):
                p = subprocess.run([windows] + args, env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertTrue(p.stdout.startswith(text), p.stdout)
                self.assertEqual(p.stderr, "")
        # Without a display and without --help: our own message, not Qt's abort.
        with tempfile.TemporaryDirectory() as d:
            p = subprocess.run([windows, "--home", d], env=env, capture_output=True, text=True, timeout=60)
            self.assertEqual(p.returncode, 1)
            self.assertTrue(p.stderr.startswith(ERROR), p.stderr)
            self.assertEqual(os.listdir(d), [])
        rc, out, err = run("--version")
        self.assertEqual((rc, err), (0, ""))
        self.assertRegex(out, r"^zolvent \d")

    def test_mklarge_help(self):
        with tempfile.TemporaryDirectory() as d:
            p = subprocess.run([MKLARGE, "--help"], cwd=d, capture_output=True, text=True)
            self.assertEqual(p.returncode, 0)
            self.assertIn("uso: zolvent-mklarge", p.stdout)
            self.assertEqual(os.listdir(d), [])
            p = subprocess.run([MKLARGE, "x.mdb", "tre", "4", "1"], cwd=d, capture_output=True, text=True)
            self.assertEqual(p.returncode, 2)
            self.assertEqual(os.listdir(d), [])


class ExitStatus(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.f = Folder()
        rc, out, err = cls.f.run("--yes", "import", cls.f.id)
        assert rc == 0, out + err

    @classmethod
    def tearDownClass(cls):
        cls.f.close()

    def test_usage_errors_are_2(self):
        f = self.f
        cases = [
            (["nonesiste"], "comando sconosciuto"),
            (["--bogus", "project", "list"], "opzione sconosciuta"),
            (["project", "list", "--bogus"], "opzione sconosciuta"),
            (["--yes", "--no", "project", "list"], "--yes e --no"),
            (["project", "list", "--yes", "--no"], "--yes e --no"),
            (["project", "show", "99"], "progetto 99 non trovato"),
            (["select", "99", "--all"], "non trovato"),
            (["select", f.id, "NonCe"], "NonCe"),
            (["project", "add", "--name", "X", "--rows", "0"], "--rows"),
            (["project", "add", "--name", "X", "--rows", "501"], "--rows"),
            (["project", "add", "--name", "X"], "--source"),
            (["project", "add", "--name", "X", "--source", ""], "--source"),
            (["select", f.id], "--list"),
            (["select", f.id, "--all", "--none"], "--list"),
        ]
        for args, text in cases:
            with self.subTest(args=args):
                rc, out, err = f.run(*args)
                self.assertEqual(rc, 2, out + err)
                self.assertIn(text, err)
                lines = error_lines(err)
                self.assertEqual(len(lines), 1, err)
                self.assertTrue(lines[0].startswith(ERROR), err)
        self.assertNotIn('"X"', f.run("project", "list", "--json")[1])  # nothing added

    def test_failures_are_1(self):
        f = self.f
        run("select", f.id, "--none", home=f.home)
        rc, out, err = f.run("--no", "generate", f.id)
        self.assertEqual(rc, 1)
        self.assertIn("nessuna tabella selezionata", err)
        for line in error_lines(err):
            self.assertTrue(line.startswith(ERROR), err)
        self.assertNotIn("[OK]", out + err)
        rc, out, err = f.run("process", f.id)  # refused at the question (no terminal: No)
        self.assertEqual(rc, 1, out + err)
        with tempfile.TemporaryDirectory() as empty:
            rc, out, err = run("project", "list", home=empty)
            self.assertEqual(rc, 1)
            self.assertIn("zolvent --home " + empty + " init", err)
            self.assertTrue(err.startswith(ERROR), err)
        with tempfile.TemporaryDirectory() as d:  # a file that is no database: one prefix too
            bad = os.path.join(d, "rotto.mdb")
            with open(bad, "w") as fh:
                fh.write("non sono un database")
            rc, out, err = run("inspect", bad, home=f.home)
            self.assertEqual(rc, 1)
            for line in error_lines(err):
                self.assertTrue(line.startswith(ERROR), err)
            self.assertNotIn("Errore: ", err)

    def test_global_options_after_the_command(self):
        f = self.f
        rc, out, err = run("project", "list", "--home", f.home, "--json")
        self.assertEqual(rc, 0, err)
        self.assertIn('"Nomeprogetto": "Piccolo"', out)
        rc, out, err = run("select", f.id, "--all", "--quiet", "--home", f.home)
        self.assertEqual((rc, out, err), (0, "", ""))

    def test_messages(self):
        f = self.f
        rc, out, err = f.run("select", f.id, "--all")
        self.assertEqual(rc, 0)
        self.assertRegex(out, r"^4 tabelle selezionate\n$")  # 3 tables and a query
        rc, out, err = f.run("select", f.id, "--all", "--verbose")
        self.assertIn("Tabella 001", out)
        # --list alone shows the selection and changes nothing; with --quiet only the names.
        f.run("select", f.id, "--none")
        f.run("select", f.id, "Tabella 002", "Tabella 001")
        rc, out, err = f.run("select", f.id, "--list")
        self.assertEqual((rc, err), (0, ""))
        self.assertEqual(out, "2 tabelle selezionate:\nTabella 001\nTabella 002\n")
        rc, out, err = f.run("--quiet", "select", f.id, "--list")
        self.assertEqual(out, "Tabella 001\nTabella 002\n")
        rc, out, err = f.run("select", f.id, "--none", "--list")
        self.assertEqual((rc, out), (0, "0 tabelle selezionate\n"))
        rc, out, err = f.run("project", "add", "--name", "Manca", "--source", "/non/esiste.mdb")
        self.assertEqual(rc, 0)
        self.assertRegex(out, r"^\d+\n$")
        self.assertIn("/non/esiste.mdb non esiste", err)
        rc, out, err = f.run("--quiet", "init")
        self.assertEqual((rc, out, err), (0, "", ""))
        for stream in (out, err):
            self.assertNotIn("[]", stream)


class Questions(unittest.TestCase):
    """Each question-asking command in three situations: no terminal (the default button),
    a terminal answering n, and --yes."""

    # command, default answer, how to tell the work was done
    def cases(self, f):
        def project_exists():
            return f.run("project", "show", f.id)[0] == 0

        def catalogue_built():
            return f.run("select", f.id, "--none")[1].startswith("0 ") and \
                f.run("select", f.id, "--all")[1].startswith("4 ")

        backups = os.path.join(f.home, "Database", "Backup")

        def compacted():
            return len(os.listdir(backups)) > 0

        return [
            (["import", f.id], False, catalogue_built),
            (["process", f.id], False, catalogue_built),
            (["compact"], True, compacted),
            (["project", "delete", f.id], False, lambda: not project_exists()),
        ]

    def test_table(self):
        for mode in ("no terminal", "terminal n", "--yes"):
            for index in range(4):
                f = Folder()
                try:
                    f.run("--yes", "archive", f.id)  # process works from an existing archive
                    args, default, done = self.cases(f)[index]
                    with self.subTest(mode=mode, command=args[0]):
                        if mode == "no terminal":
                            rc, out, err = f.run(*args)
                            expect = default
                            self.assertIn("-> Sì" if default else "-> No", out)
                        elif mode == "terminal n":
                            rc, out = run_tty(["--home", f.home] + args, answer="n")
                            expect = False
                            self.assertRegex(out, r"\[[sS]/[nN]\] ")
                        else:
                            rc, out, err = f.run("--yes", *args)
                            expect = True
                        self.assertEqual(rc, 0 if expect else 1, out)
                        self.assertEqual(done(), expect, out)
                finally:
                    f.close()


class Progress(unittest.TestCase):
    def test_large_import_on_a_terminal(self):
        f = Folder(tables=500)
        try:
            rc, out = run_tty(["--home", f.home, "--yes", "import", f.id])
            self.assertEqual(rc, 0, out[-2000:])
            lines = out.split("\n")
            progress = [l for l in lines if re.search(r"\r?[A-Z][a-z ]+: \d+ di \d+", l)]
            self.assertGreaterEqual(len(progress), 3, out[-2000:])
            phases = []
            for line in progress:
                # One line per phase, "<phase>: n di N": only rewrites of the count, which never
                # goes back and ends at the total.
                parts = [p for p in line.split("\r") if p]
                values = []
                for part in parts:
                    m = re.fullmatch(r"([A-Z][a-z ]+): (\d+) di (\d+)", part)
                    self.assertIsNotNone(m, repr(part))
                    values.append(int(m.group(2)))
                    total = int(m.group(3))
                    phase = m.group(1)
                self.assertEqual(values, sorted(values))
                self.assertEqual(values[-1], total, line)
                phases.append((phase, total))
            self.assertEqual([p for p, _ in phases[:3]], ["Tabelle", "Campi", "Chiavi e query"])
            self.assertEqual(phases[0][1], 500)
            self.assertEqual(phases[1][1], 500 * 4)
            self.assertTrue(any(l.startswith("[OK] Lavoro Terminato") for l in lines), out[-2000:])
            # Not a terminal: no progress at all.
            f.run("--yes", "import", f.id)
            rc, o, e = f.run("--yes", "import", f.id)
            self.assertEqual(rc, 0)
            self.assertNotIn(" di ", e)
        finally:
            f.close()


class Reimport(unittest.TestCase):
    def test_reading_the_structure_again_keeps_the_ticks(self):
        f = Folder(tables=3)
        try:
            rc, out, err = f.run("--yes", "import", f.id)
            self.assertEqual(rc, 0, out + err)
            rc, out, err = f.run("select", f.id, "Tabella 000", "Tabella 002")
            self.assertEqual(rc, 0, out + err)
            rc, out, err = f.run("--yes", "import", f.id)
            self.assertEqual(rc, 0, out + err)
            self.assertEqual(f.run("--quiet", "select", f.id, "--list")[1], "Tabella 000\nTabella 002\n")
            self.assertNotIn("[Selezione]", out)
            # The database loses a ticked table: the other tick stays, the lost one is named.
            os.remove(f.mdb)
            subprocess.run([MKLARGE, f.mdb, "2", "4", "1"], check=True, capture_output=True)
            rc, out, err = f.run("--yes", "import", f.id)
            self.assertEqual(rc, 0, out + err)
            self.assertEqual(f.run("--quiet", "select", f.id, "--list")[1], "Tabella 000\n")
            self.assertRegex(out, r"\[Selezione\] Selezione mantenuta per 1 tabelle e query; .*: Tabella 002\n")
        finally:
            f.close()


if __name__ == "__main__":
    ZOLVENT, MKLARGE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
