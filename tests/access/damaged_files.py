#!/usr/bin/env python3
"""Damaged copies of real Access files, read through `zolvent inspect` and `zolvent import`.

    damaged_files.py check ZOLVENT FIXTURES      the fixed set (a test of ctest)
    damaged_files.py fuzz ZOLVENT FIXTURES N SECONDS   N random mutations, at most SECONDS
        (FUZZ_SEED: the seed, 1 unless given; FUZZ_FILES: the files to damage, comma-separated
        and relative to FIXTURES, instead of the four small fixtures: "northwind.mdb,real/...")

Every damaged file must end in one of two ways: exit status 1 with a message that names the
file and the damage, or a complete reading (every user table, field, key and query of the
undamaged file). An import that is refused leaves the project's catalogue as it was, row by
row. The fuzz mode counts crashes, hangs and smaller catalogues read as success apart.
"""

import json
import os
import random
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

PAGE = 4096
HANG_SECONDS = 40  # the reader gives up within 10 s; anything far beyond that is a hang


# ---- Making damaged files -------------------------------------------------------------

def pages_of_table(data, tdef_page):
    """Data pages (type 0x01) that belong to the table defined at `tdef_page`."""
    out = []
    for n in range(len(data) // PAGE):
        p = data[n * PAGE:(n + 1) * PAGE]
        if p[0] == 0x01 and struct.unpack_from("<I", p, 4)[0] == tdef_page:
            out.append(n)
    return out


def usage_map_page(data, tdef_page):
    """The page that holds the usage map of a table (Jet 4 table definition, offset 55:
    row number in the low byte, page number in the three high bytes)."""
    ptr = struct.unpack_from("<I", data, tdef_page * PAGE + 55)[0]
    return ptr >> 8


def zero_page(data, n):
    d = bytearray(data)
    d[n * PAGE:(n + 1) * PAGE] = bytes(PAGE)
    return bytes(d)


def flip(data, offset):
    d = bytearray(data)
    d[offset] ^= 0xFF
    return bytes(d)


def damaged_set(data):
    """(name, bytes) of the fixed set made from one undamaged file."""
    size = len(data)
    out = []
    for cut in (100, 2048, PAGE, 2 * PAGE + 100, 3 * PAGE - 1, 58000, size // 2, size - PAGE, size - 1):
        if 0 < cut < size:
            out.append(("truncated-%d" % cut, data[:cut]))
    catalogue_pages = pages_of_table(data, 2)
    out.append(("zeroed-catalogue-definition", zero_page(data, 2)))
    if catalogue_pages:
        out.append(("zeroed-catalogue-page-%d" % catalogue_pages[0], zero_page(data, catalogue_pages[0])))
    umap = usage_map_page(data, 2)
    if 0 < umap < size // PAGE:
        out.append(("zeroed-usage-map-page-%d" % umap, zero_page(data, umap)))
    # Flipped bytes in the catalogue: its definition (0x230d is where its columns are
    # described) and along its first data page, rows and row offsets alike.
    out.append(("flipped-0x230d", flip(data, 0x230D)))
    if catalogue_pages:
        base = catalogue_pages[0] * PAGE
        for at in (0x0E, 0x10, 0x12, 0x20, 0x200, 0x800, 0xC00, 0xE00, 0xF00, 0xFF0):
            out.append(("flipped-catalogue-0x%x" % (base + at), flip(data, base + at)))
    # Property blocks ("MR2" and chunks) with a chunk length of 0, on which libmdb loops:
    # those of system objects are skipped, those of tables and queries stop the reading.
    blocks = []
    at = data.find(b"MR2\0")
    while at >= 0:
        blocks.append(at)
        at = data.find(b"MR2\0", at + 4)
    step = max(1, len(blocks) // 12)
    for at in blocks[::step]:
        d = bytearray(data)
        d[at + 4:at + 8] = bytes(4)
        out.append(("properties-0x%x" % at, bytes(d)))
    return out


# ---- Damage inside the catalogue's rows ------------------------------------------------
# Jet 4 layout: a table definition lists its columns (entries of 25 bytes after those of the
# real indexes, then the names); a data page lists its rows from offset 14, each row starting
# with its column count, then the fixed columns, the variable ones, their offsets backwards,
# their count and the null mask.

def u16(data, at):
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


def table_columns(data, tdef):
    """{name: (fixed offset, variable index)} of the table defined at page `tdef`."""
    base = tdef * PAGE
    count, real_indexes = u16(data, base + 45), u32(data, base + 51)
    at = base + 63 + 12 * real_indexes
    entries = [(u16(data, at + 25 * i + 21), u16(data, at + 25 * i + 7)) for i in range(count)]
    at += 25 * count
    out = {}
    for entry in entries:
        n = u16(data, at)
        out[data[at + 2:at + 2 + n].decode("utf-16-le")] = entry
        at += 2 + n
    return out


def table_rows(data, tdef):
    """(offset-table entry, start, end) of the live rows of a table, in file order."""
    for page in pages_of_table(data, tdef):
        base = page * PAGE
        end = base + PAGE
        for i in range(u16(data, base + 12)):
            entry = base + 14 + 2 * i
            start = base + (u16(data, entry) & 0x1FFF)
            if not u16(data, entry) & 0xC000:
                yield entry, start, end
            end = start


def variable_value(data, start, end, index):
    """(offset, length) of the variable column `index` of a row."""
    columns = u16(data, start)
    tail = end - (columns + 7) // 8 - 2
    count = u16(data, tail)
    if index >= count:
        return None
    first, last = u16(data, tail - 2 * (index + 1)), u16(data, tail - 2 * (index + 2))
    return start + first, last - first


def catalogue_objects(data):
    """(entry, start, id, type, flags) of the rows of MSysObjects."""
    cols = table_columns(data, 2)
    fixed = lambda start, name, fmt: struct.unpack_from(fmt, data, start + 2 + cols[name][0])[0]
    return [(entry, start, fixed(start, "Id", "<i"), fixed(start, "Type", "<h") & 0x7FFF,
             fixed(start, "Flags", "<I")) for entry, start, _ in table_rows(data, 2)]


def patched(data, at, fmt, value):
    d = bytearray(data)
    struct.pack_into(fmt, d, at, value)
    return bytes(d)


def refused_set(data):
    """(name, bytes, what the message must say) of damage inside the rows of the catalogue,
    which libmdb reads without a word: each file must be refused."""
    out = []
    objects = catalogue_objects(data)
    cols = table_columns(data, 2)
    queries = [o for o in objects if o[3] == 5]
    user_tables = [o for o in objects if o[3] == 1 and o[4] == 0]
    msysqueries = next((o[2] for o in objects if o[3] == 1 and o[4] & 0x80000002
                        and "Attribute" in table_columns(data, o[2])), None)
    # A row of the catalogue marked deleted in its page's offset table (the flag libmdb
    # skips rows by).
    entry = objects[-1][0]
    out.append(("catalogue-row-deleted", patched(data, entry, "<H", u16(data, entry) | 0x4000), "lette"))
    if len(user_tables) >= 2:
        # A table whose definition page is another table's
        second = user_tables[1][1] + 2 + cols["Id"][0]
        out.append(("two-tables-one-definition", patched(data, second, "<i", user_tables[0][2]),
                    "stessa definizione"))
        # A table whose definition page was overwritten by the catalogue's own
        d = bytearray(data)
        tdef = user_tables[0][2]
        d[tdef * PAGE:(tdef + 1) * PAGE] = data[2 * PAGE:3 * PAGE]
        out.append(("definition-copied-over", bytes(d), "non appartiene"))
        # A table's name with a character Jet refuses in names (its second one made a "!")
        start, end = next((start, end) for entry, start, end in table_rows(data, 2) if entry == user_tables[0][0])
        at, length = variable_value(data, start, end, cols["Name"][1])
        second = at + 3 if data[at:at + 2] == b"\xff\xfe" else at + 2  # compressed text, or UTF-16
        out.append(("name-not-allowed", patched(data, second, "<B", ord("!")), "nome non valido"))
    # A user table's flags damaged into those of a system table: it would hide among them.
    if user_tables:
        at = user_tables[0][1] + 2 + cols["Flags"][0]
        out.append(("table-flags-system", patched(data, at, "<I", 0x80000002), "attributi di una tabella di sistema"))
    # A key column of a one-column index damaged into "unused" (0xFFFF): the index would read
    # as having no key at all; damaged into a column the table does not have, it would be left
    # out.
    for table in user_tables:
        tdef = table[2] & 0xFFFFFF
        base = tdef * PAGE
        count, real = u16(data, base + 45), u32(data, base + 51)
        at = base + 63 + 12 * real + 25 * count
        for _ in range(count):
            at += 2 + u16(data, at)
        keys = [at + 52 * i + 4 for i in range(real)]
        single = [k for k in keys if u16(data, k) != 0xFFFF and all(u16(data, k + 3 * j) == 0xFFFF for j in range(1, 10))]
        if single and at + 52 * real <= base + PAGE:
            out.append(("key-column-unused", patched(data, single[0], "<H", 0xFFFF), "non ha colonne"))
            out.append(("key-column-missing", patched(data, single[0], "<H", 0x00F0),
                        "una sua colonna non è nella tabella"))
            break
    if queries and msysqueries:
        at = queries[0][1] + 2 + cols["Id"][0]
        out.append(("query-without-its-rows", patched(data, at, "<i", queries[0][2] + 0x1000), "MSysQueries"))
        qcols = table_columns(data, msysqueries)
        rows = list(table_rows(data, msysqueries))
        attribute = lambda start: data[start + 2 + qcols["Attribute"][0]]
        column = next(start for _, start, _ in rows if attribute(start) == 6)
        out.append(("query-attribute-unknown", patched(data, column + 2 + qcols["Attribute"][0], "<B", 178),
                    "attributo 178"))
        kind = next(start for _, start, _ in rows if attribute(start) == 1)
        at = kind + 2 + qcols["Flag"][0]
        out.append(("query-kind-changed", patched(data, at, "<h", u16(data, at) % 9 + 1), "non corrisponde"))
        inline = [v for v in (variable_value(data, start, end, qcols["Expression"][1]) for _, start, end in rows)
                  if v and v[1] > 12 and data[v[0] + 3] & 0xC0 == 0x80]
        if inline:
            at = inline[0][0]
            out.append(("memo-length", patched(data, at, "<I", u32(data, at) + 3), "lunghezza del Memo"))
        # A compressed text (FF FE, then a byte a character) of an odd length that lost its mark:
        # read in pairs, it would be another, shorter text.
        odd = [at for at, n in inline if n % 2 == 1 and data[at + 12:at + 14] == b"\xff\xfe"]
        if odd:
            out.append(("memo-mark-lost", patched(data, odd[0] + 13, "<B", 0x62), "testo del Memo troncato"))
        # The same of an even length: read in pairs, half as many characters of other alphabets.
        even = [at for at, n in inline if n % 2 == 0 and n > 20 and data[at + 12:at + 14] == b"\xff\xfe"]
        if even:
            out.append(("memo-mark-half-lost", patched(data, even[0] + 12, "<B", 0x2E), "testo del Memo troncato"))
        # A byte of an expression damaged into a control character.
        if inline:
            out.append(("query-control-character", patched(data, inline[0][0] + 15, "<B", 0x01),
                        "carattere di controllo"))
        # The column heading of a crosstab query (its Flag 1) damaged into a value (Flag 0): the
        # query would have two values and no PIVOT.
        crosstab = next((o[2] for o in queries if o[4] & 0xF0 == 16), None)
        object_id = lambda start: struct.unpack_from("<i", data, start + 2 + qcols["ObjectId"][0])[0]
        pivot = next((start for _, start, _ in rows if crosstab is not None and object_id(start) == crosstab
                      and attribute(start) == 6 and u16(data, start + 2 + qcols["Flag"][0]) == 1), None)
        if pivot is not None:
            out.append(("crosstab-pivot-lost", patched(data, pivot + 2 + qcols["Flag"][0], "<h", 0), "campi incrociati"))
    return out


def catalogue_tables(data):
    """Definition pages of MSysObjects and MSysQueries (the tables the structure comes from)."""
    pages = [2]
    try:
        for _, start, ident, kind, flags in catalogue_objects(data):
            if kind == 1 and flags & 0x80000002 and "Attribute" in table_columns(data, ident & 0xFFFFFF):
                pages.append(ident & 0xFFFFFF)
    except (struct.error, UnicodeDecodeError, KeyError):
        pass
    return pages


def definition_pages(data):
    return [n for n in range(len(data) // PAGE) if data[n * PAGE] == 0x02]


def mutate_inside(data, rng):
    """One damage of the new families: the offset table of a catalogue page (a row's place
    and its deleted and overflow bits), a row's null mask, bytes inside a row of MSysObjects or
    MSysQueries, bytes of a table definition, two definition pages swapped."""
    d = bytearray(data)
    family = rng.randrange(5)
    if family == 3:
        pages = definition_pages(data)
        n = rng.choice(pages)
        used = min(PAGE, 8 + u16(data, n * PAGE + 8)) if n == pages[0] else PAGE
        for _ in range(rng.randint(1, 3)):
            d[n * PAGE + rng.randrange(10, max(11, used))] = rng.randrange(256)
        return "definition-bytes", bytes(d)
    if family == 4:
        pages = definition_pages(data)
        a, b = rng.sample(pages, 2)
        d[a * PAGE:(a + 1) * PAGE], d[b * PAGE:(b + 1) * PAGE] = data[b * PAGE:(b + 1) * PAGE], data[a * PAGE:(a + 1) * PAGE]
        return "swapped-definitions", bytes(d)
    rows = [r for tdef in catalogue_tables(data) for r in table_rows(data, tdef)]
    entry, start, end = rng.choice(rows)
    if family == 0:
        value = u16(data, entry)
        choice = rng.randrange(3)
        value = value ^ 0x4000 if choice == 0 else value ^ 0x8000 if choice == 1 else (value & 0xE000) | ((value + rng.randint(-16, 16)) & 0x1FFF)
        struct.pack_into("<H", d, entry, value)
        return "row-offsets", bytes(d)
    if family == 1:
        columns = u16(data, start)
        mask = end - (columns + 7) // 8
        bit = rng.randrange(columns)
        d[mask + bit // 8] ^= 1 << (bit % 8)
        return "null-mask", bytes(d)
    for _ in range(rng.randint(1, 3)):
        d[rng.randrange(start, end)] = rng.randrange(256)
    return "row-bytes", bytes(d)


def mutate(data, rng):
    """One random mutation, as the damage of real files comes: flips, cuts, pages zeroed
    or copied over others, and (half of them) damage inside the catalogue's rows and the
    table definitions; one in six of those two or three at once."""
    if rng.randrange(2):
        kind, d = mutate_inside(data, rng)
        if rng.randrange(3) == 0:
            for _ in range(rng.randint(1, 2)):
                kind2, d = mutate_inside(d, rng)
                kind += "+" + kind2
        return kind, d
    kind = rng.randrange(5)
    pages = len(data) // PAGE
    if kind == 0:
        d = bytearray(data)
        for _ in range(rng.randint(1, 8)):
            d[rng.randrange(len(d))] = rng.randrange(256)
        return "bytes", bytes(d)
    if kind == 1:
        return "truncated", data[:rng.randrange(1, len(data))]
    if kind == 2:
        return "zeroed-page", zero_page(data, rng.randrange(pages))
    if kind == 3:
        a, b = rng.randrange(pages), rng.randrange(pages)
        d = bytearray(data)
        d[b * PAGE:(b + 1) * PAGE] = data[a * PAGE:(a + 1) * PAGE]
        return "copied-page", bytes(d)
    # bytes of the catalogue's definition and data pages: where damage hurts most
    targets = [2] + pages_of_table(data, 2)
    d = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        d[rng.choice(targets) * PAGE + rng.randrange(PAGE)] = rng.randrange(256)
    return "catalogue-bytes", bytes(d)


# ---- Reading them ---------------------------------------------------------------------

def inspect(zolvent, path):
    """(status, catalogue or None, stderr); status None for a hang."""
    try:
        p = subprocess.run([zolvent, "inspect", path, "--json"], capture_output=True,
                           timeout=HANG_SECONDS)
    except subprocess.TimeoutExpired:
        return None, None, ""
    cat = None
    if p.returncode == 0:
        try:
            cat = json.loads(p.stdout)
        except ValueError:
            cat = None
    return p.returncode, cat, p.stderr.decode("utf-8", "replace")


def user_part(cat):
    """What a project keeps of a catalogue: user tables with fields and keys, queries."""
    tables = {t["name"]: (t.get("fields"), t.get("indexes"))
              for t in cat["tables"]
              if not (t.get("attributes", 0) & 0x80000002) and not t["name"].startswith(("MSys", "~"))}
    queries = {q["name"]: (q.get("type"), q.get("sql"), q.get("columns"))
               for q in cat["queries"] if not q["name"].startswith("~")}
    return tables, queries


def verdict(zolvent, path, good, read=None):
    """None when the file was handled soundly, else what went wrong. `read` gets the
    catalogue of a file read with success."""
    status, cat, err = inspect(zolvent, path)
    if read is not None and cat is not None:
        read.append(cat)
    if status is None:
        return "hang"
    if status < 0 or status > 2:
        return "crash (status %d): %s" % (status, err.strip()[-300:])
    if status == 1:
        if path not in err or "danneggiat" not in err and "non è un database" not in err \
                and "troppo corto" not in err:
            return "exit 1 without a message naming the file and the damage: %r" % err.strip()
        return None
    if status != 0 or cat is None:
        return "status %d: %s" % (status, err.strip())
    if smaller(cat, good):
        return "smaller catalogue read as success"
    if user_part(cat) != user_part(good) or \
            relationships(cat) != relationships(good) and not relationships_skipped(cat):
        return "changed catalogue read as success"
    return None


def relationships(cat):
    return sorted((r.get("name"), r.get("table"), r.get("referencedTable"), tuple(r.get("fields", [])),
                   tuple(r.get("referencedFields", []))) for r in cat.get("relationships", []))


def relationships_skipped(cat):
    return any("MSysRelationships" in s for s in cat.get("skipped", []))


def smaller(cat, good):
    """Whether a catalogue holds less than the undamaged one: fewer tables, fields, keys, key
    fields or queries, a query with a shorter text or (same text, same tables) fewer
    columns, or fewer relationships without the reading saying that it left some out (the
    relationships live in a system table: a damaged one may be skipped, when it is said).
    A byte changed in a name renames a table: the columns of the queries that use it change
    with it, and that is not counted."""
    (t1, q1), (t2, q2) = user_part(cat), user_part(good)
    def counts(tables, queries):
        return (len(tables), sum(len(f or []) for f, _ in tables.values()),
                sum(len(i or []) for _, i in tables.values()),
                sum(len(k.get("fields", [])) for _, i in tables.values() for k in (i or [])),
                len(queries))
    if any(a < b for a, b in zip(counts(t1, q1), counts(t2, q2))):
        return True
    if set(t1) == set(t2) and any(name in q1 and q1[name][1] == sql and len(q1[name][2] or []) < len(columns or [])
                                  for name, (_, sql, columns) in q2.items()):
        return True
    if any(name in q1 and len(q1[name][1] or "") < len(sql or "") for name, (_, sql, _) in q2.items()):
        return True
    return not relationships_skipped(cat) and len(relationships(cat)) < len(relationships(good))


def catalogue_rows(repository, project):
    con = sqlite3.connect(repository)
    try:
        rows = con.execute("SELECT * FROM Tabelle WHERE IdProgetto = ? ORDER BY ID", (project,)).fetchall()
        rows += con.execute("SELECT * FROM Campi WHERE IdProgetto = ? ORDER BY ID", (project,)).fetchall()
    finally:
        con.close()
    return rows


def catalogue_meaning(repository, project):
    """The rows without their numbers: a repeated import numbers them anew."""
    con = sqlite3.connect(repository)
    try:
        tables = con.execute("SELECT * FROM Tabelle WHERE IdProgetto = ?", (project,)).fetchall()
        fields = con.execute("SELECT t.NomeTabella, c.* FROM Campi c JOIN Tabelle t ON t.ID = c.IdTabella "
                             "WHERE c.IdProgetto = ?", (project,)).fetchall()
    finally:
        con.close()
    return sorted(repr(r[1:]) for r in tables) + sorted(repr(r[:1] + r[3:]) for r in fields)


def check(zolvent, fixtures):
    names = ["querytest-v2000.mdb", "index-v2000.mdb", "northwind.mdb"]
    if not all(os.path.isfile(os.path.join(fixtures, n)) for n in names):
        print("SKIP: Access fixtures not found in %s" % fixtures)
        return 77
    failures = []
    skipped_seen = set()
    work = tempfile.mkdtemp()
    try:
        for name in names:
            data = open(os.path.join(fixtures, name), "rb").read()
            status, good, err = inspect(zolvent, os.path.join(fixtures, name))
            if status != 0:
                failures.append("%s: the undamaged file does not read: %s" % (name, err))
                continue
            home = os.path.join(work, name + ".home")
            run = lambda *a, **k: subprocess.run([zolvent, "--home", home] + list(a), capture_output=True,
                                                 timeout=120, **k)
            run("init")
            source = os.path.join(work, name)
            shutil.copyfile(os.path.join(fixtures, name), source)
            p = run("project", "add", "--name", "P", "--source", source, "--dest", os.path.join(work, "site"))
            project = int(p.stdout.strip())
            if run("--yes", "import", "P").returncode != 0:
                failures.append("%s: the undamaged file does not import" % name)
                continue
            repository = os.path.join(home, "Database", "Zolvent.MDB")
            imported = catalogue_meaning(repository, project)
            cases = [(label, damaged, None) for label, damaged in damaged_set(data)] + refused_set(data)
            for label, damaged, says in cases:
                path = os.path.join(work, "%s-%s" % (label, name))
                with open(path, "wb") as f:
                    f.write(damaged)
                read = []
                what = verdict(zolvent, path, good, read)
                if what:
                    failures.append("%s %s (inspect): %s" % (name, label, what))
                if says:
                    # damage that only the catalogue's own consistency shows: refused, naming it
                    status, _, err = inspect(zolvent, path)
                    if status != 1 or says not in err:
                        failures.append("%s %s (inspect): not refused with \"%s\": status %s %r"
                                        % (name, label, says, status, err.strip()))
                skipped = read[0].get("skipped", []) if read else []
                if skipped:
                    skipped_seen.add(name)
                    text = subprocess.run([zolvent, "inspect", path], capture_output=True, timeout=HANG_SECONDS)
                    if "Parti di sistema danneggiate, ignorate" not in text.stdout.decode("utf-8", "replace"):
                        failures.append("%s %s: inspect's text does not report the skipped parts" % (name, label))
                # import, answering Yes to every question: a damaged file must be refused by the
                # reading itself, and a complete read must give the same catalogue
                before = catalogue_rows(repository, project)
                run("project", "set", "P", "--source", path)
                p = run("--yes", "import", "P")
                after = catalogue_rows(repository, project)
                if says and p.returncode != 1:
                    failures.append("%s %s (import): not refused" % (name, label))
                if p.returncode == 1:
                    if after != before:
                        failures.append("%s %s (import): refused, but the catalogue changed" % (name, label))
                elif p.returncode == 0:
                    if catalogue_meaning(repository, project) != imported:
                        failures.append("%s %s (import): success with another catalogue" % (name, label))
                else:
                    failures.append("%s %s (import): status %d %s" % (name, label, p.returncode, p.stderr))
                print("%-24s %-36s import %s: %s" % (name, label, "refused" if p.returncode == 1 else "complete",
                                                    (p.stderr.decode("utf-8", "replace").strip().splitlines() or [""])[-1][:150]))
                os.remove(path)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    # Both files hold Access's navigation-pane tables: damage in their properties only must
    # have been read through.
    for name in ("index-v2000.mdb", "northwind.mdb"):
        if name not in skipped_seen:
            failures.append("%s: no file damaged in a system object's properties was read through" % name)
    for f in failures:
        print("FAIL: " + f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


def loss(cat, good):
    """What a catalogue read with success lacks of the undamaged one's reading, or None: less
    of anything (smaller()), a query of the same name whose SQL is not as long (a clause lost,
    a join of another kind, an attribute damaged into another: another query, which may touch
    more rows), a table of the same name with other keys or field types. Texts of the same
    length (a byte changed inside a name or an expression) are changes the format cannot show,
    counted apart."""
    if smaller(cat, good):
        return "smaller catalogue"
    (t1, q1), (t2, q2) = user_part(cat), user_part(good)
    for name, (kind, sql, _) in q2.items():
        if name in q1 and (q1[name][0] != kind or len(q1[name][1] or "") != len(sql or "")):
            return "query %s read as another: %r instead of %r" % (name, q1[name][1], sql)
    for name, (fields, indexes) in t2.items():
        if name not in t1:
            continue
        keys = lambda ix: sorted((i.get("primary"), i.get("unique"), tuple(i.get("fields", []))) for i in ix or [])
        types = lambda fs: [(f.get("type"), f.get("size")) for f in fs or []]
        if keys(t1[name][1]) != keys(indexes):
            return "table %s read with other keys" % name
        if types(t1[name][0]) != types(fields):
            return "table %s read with other field types" % name
    return None


def fuzz(zolvent, fixtures, count, seconds):
    # FUZZ_FILES: other files to damage, comma-separated, relative to FIXTURES ("real/...").
    names = ["querytest-v2000.mdb", "index-v2000.mdb", "empty-v2000.mdb", "numeric-v2000.mdb"]
    if os.environ.get("FUZZ_FILES"):
        names = os.environ["FUZZ_FILES"].split(",")
    names = [n for n in names if os.path.isfile(os.path.join(fixtures, n))]
    if not names:
        print("fuzz: no fixtures in %s" % fixtures)
        return 2
    goods = {}
    for n in names:
        path = os.path.join(fixtures, n)
        goods[n] = (open(path, "rb").read(), inspect(zolvent, path)[1])
    rng = random.Random(int(os.environ.get("FUZZ_SEED", "1")))
    counts = {"crash": 0, "hang": 0, "less read as success, without a warning": 0,
              "less read as success, with a warning": 0, "other": 0}
    refused = 0
    families = {}
    # Bytes changed inside a name or a text are read as they are: the format has no
    # checksum that could tell. Counted apart, not as faults.
    changed = 0
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "results", "fuzz")
    work = tempfile.mkdtemp()
    end = time.monotonic() + seconds
    done = 0
    try:
        while done < count and time.monotonic() < end:
            name = rng.choice(names)
            data, good = goods[name]
            kind, damaged = mutate(data, rng)
            path = os.path.join(work, "m%05d-%s-%s" % (done, kind, os.path.basename(name)))
            with open(path, "wb") as f:
                f.write(damaged)
            read = []
            what = verdict(zolvent, path, good, read)
            done += 1
            if done % 500 == 0:
                print("fuzz: %d files, %d refused, %s" % (done, refused, counts), flush=True)
            families[kind.split("+")[0] if "+" not in kind else "combined"] = \
                families.get(kind.split("+")[0] if "+" not in kind else "combined", 0) + 1
            if what is None and not read:
                refused += 1
            if what is None or what.startswith(("changed", "smaller")):
                lost = loss(read[0], good) if read else None
                if lost is None:
                    changed += what is not None
                    os.remove(path)
                    continue
                warned = bool(read[0].get("skipped") or read[0].get("unread"))
                what = "less read as success (%s): %s" % ("with a warning" if warned else "without a warning", lost)
            key = ("crash" if what.startswith("crash") else "hang" if what == "hang"
                   else "less read as success, with a warning" if "with a warning" in what
                   else "less read as success, without a warning" if what.startswith("less") else "other")
            counts[key] += 1
            os.makedirs(out, exist_ok=True)
            shutil.move(path, os.path.join(out, os.path.basename(path)))
            print("%s: %s" % (os.path.basename(path), what))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("fuzz: %d files in %.0f s, %d refused" % (done, seconds - max(0, end - time.monotonic()), refused))
    print("  damage: " + ", ".join("%s %d" % kv for kv in sorted(families.items())))
    for k, v in counts.items():
        print("  %-36s %d" % (k + ":", v))
    print("  %-36s %d" % ("read with changed names or texts:", changed))
    return 1 if any(counts.values()) else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    if len(sys.argv) == 6 and sys.argv[1] == "fuzz":
        sys.exit(fuzz(sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])))
    print(__doc__)
    sys.exit(2)
