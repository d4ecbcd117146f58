#!/usr/bin/env python3
"""Intact Access files written by Access 97-2019 and by other libraries, read by `zolvent inspect
--json` and `zolvent import`, against an independent reader (jetcheck: Jackcess, which opens
objects through their indexes as Jet does).

    real_files.py ZOLVENT REAL_DIR JETCHECK_DIR [FILE...]

Every file must be read and imported without a refusal, and the reading must agree with
jetcheck's, file by file. What is compared (structure, not SQL bytes):
  - the user tables (not system, not linked): the same names;
  - each table's fields: the same names in the same order, the same type (DAO number against
    Jackcess's type name), the same length of Text fields, AutoNumber on Long fields;
    a field of a type this reading does not support must be named among the parts not read;
  - each table's primary key: the same fields in order;
  - each index of ours: one of jetcheck's with the same name, fields (in order, without the
    sort direction) and uniqueness; jetcheck's indexes that are not ours must be the foreign
    side of a relationship (ours leaves those to the relationships: Jet names them after the
    relationship, or ".rC" and the like on the referenced table) or be named among the parts
    not read; a field named among the parts not read is compared by name only;
  - the saved queries: the same names and kinds, and SQL texts made of the same words once
    brackets, parentheses, blanks, case and the TOP clause (which Jackcess leaves out) are set
    aside;
  - the properties Access keeps (through JetProperties.java, beside this script, on the same
    Jackcess: jetcheck prints only some of them): of each table Description, ValidationRule and
    ValidationText; of each field Required, AllowZeroLength, DefaultValue, Caption, Description,
    ValidationRule, ValidationText, Format, InputMask, DecimalPlaces and the Lookup tab
    (DisplayControl, RowSourceType, RowSource, BoundColumn, ColumnCount, ColumnWidths,
    LimitToList): the same values, an absent property as its default; a property named among
    the parts not read is not compared.
Besides the real files, Northwind of the shared fixtures (the one whose fields have labels,
help lines, checks and lookups) when it is there.
Exit status 0 when every file agrees, 1 otherwise, 77 when the files or Java are missing.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

JACKCESS_TYPES = {
    "BOOLEAN": 1, "BYTE": 2, "INT": 3, "LONG": 4, "MONEY": 5, "FLOAT": 6, "DOUBLE": 7,
    "SHORT_DATE_TIME": 8, "EXT_DATE_TIME": 8, "BINARY": 9, "TEXT": 10, "OLE": 11, "MEMO": 12,
    "GUID": 15, "BIG_INT": 16, "NUMERIC": 20, "COMPLEX_TYPE": 101,
}
QUERY_KINDS = {
    "SELECT": 0, "CROSS_TAB": 16, "DELETE": 32, "UPDATE": 48, "APPEND": 64, "MAKE_TABLE": 80,
    "DATA_DEFINITION": 96, "PASSTHROUGH": 112, "UNION": 128,
}
SYSTEM = 0x80000002
LINKED = 0x40000000 | 0x20000000


def jetcheck(jar_dir, path):
    classpath = ":".join([os.path.join(jar_dir, "jetcheck.jar"), "/usr/share/java/commons-lang3.jar",
                          "/usr/share/java/commons-logging.jar"])
    p = subprocess.run(["java", "-cp", classpath, "JetCheck", path], capture_output=True, timeout=300)
    return json.loads(p.stdout)


def jet_properties(classes, jar_dir, path):
    """{table: {"table": {...}, "columns": {field: {...}}}} as Jackcess reads the properties."""
    classpath = ":".join([classes, os.path.join(jar_dir, "jetcheck.jar"), "/usr/share/java/commons-lang3.jar",
                          "/usr/share/java/commons-logging.jar"])
    p = subprocess.run(["java", "-cp", classpath, "JetProperties", path], capture_output=True, timeout=300)
    return json.loads(p.stdout)


# (our JSON key, Access's property name, the default when absent); lookup members in "lookup".
TABLE_PROPERTIES = [("description", "Description", ""), ("validationRule", "ValidationRule", ""),
                    ("validationText", "ValidationText", "")]
FIELD_PROPERTIES = [("required", "Required", False), ("allowZeroLength", "AllowZeroLength", False),
                    ("defaultValue", "DefaultValue", ""), ("caption", "Caption", ""),
                    ("description", "Description", ""), ("validationRule", "ValidationRule", ""),
                    ("validationText", "ValidationText", ""), ("format", "Format", ""),
                    ("inputMask", "InputMask", ""), ("decimalPlaces", "DecimalPlaces", 255)]
LOOKUP_PROPERTIES = [("displayControl", "DisplayControl", 0), ("rowSourceType", "RowSourceType", ""),
                     ("rowSource", "RowSource", ""), ("boundColumn", "BoundColumn", 0),
                     ("columnCount", "ColumnCount", 0), ("columnWidths", "ColumnWidths", ""),
                     ("limitToList", "LimitToList", False)]


def compare_properties(ours, theirs, counts):
    """What differs between our properties and Jackcess's, as a list of lines; `counts` gets
    the number of properties compared and found set, per property."""
    out = []
    unread = " | ".join(ours.get("unread", []))
    def theirs_value(props, name, default):
        v = props.get(name)
        if v is None:
            return default
        if name == "DecimalPlaces" and isinstance(v, int):
            return v & 0xFF  # a Byte, which Jackcess gives signed
        return v
    def check(where, owner, mine, props, table):
        for key, name, default in table:
            if "proprietà %s %s" % (name, owner) in unread:
                continue
            a, b = mine.get(key, default), theirs_value(props, name, default)
            if a != default or b != default:
                counts[name] = counts.get(name, 0) + 1
            if a != b:
                out.append("%s: %s %r, Jackcess %r" % (where, name, a, b))
    for t in ours["tables"]:
        name = t["name"]
        if name.startswith("MSys") or name not in theirs or t.get("attributes", 0) & (SYSTEM | LINKED):
            continue
        if "proprietà della tabella %s:" % name in unread:
            continue  # its block could not be read whole: what was read is not compared
        j = theirs[name]
        check(name, "della tabella %s" % name, t, j["table"], TABLE_PROPERTIES)
        for f in t["fields"]:
            if f["name"] not in j["columns"]:
                continue
            props = j["columns"][f["name"]]
            owner = "del campo %s della tabella %s" % (f["name"], name)
            check("%s.%s" % (name, f["name"]), owner, f, props, FIELD_PROPERTIES)
            check("%s.%s" % (name, f["name"]), owner, f.get("lookup", {}), props, LOOKUP_PROPERTIES)
    return out


def words(sql):
    """The words of an SQL text, for a comparison of structure: no brackets, parentheses,
    quotes' kind, blanks or case, and no TOP n (Jackcess does not write it)."""
    s = (sql or "").replace("\x00", " ").replace("].", "]").replace("[", " ").replace("]", " ").replace("(", " ").replace(")", " ")
    s = s.replace('"', "'").replace(";", " ").lower()
    s = re.sub(r"\btop\s+\d+(\s+percent)?", " ", s)
    return sorted(re.findall(r"'[^']*'|[\w.$#@!~-]+|[^\s\w]", s))


def compare(ours, theirs):
    """What differs, as a list of lines (empty when the two readings agree)."""
    out = []
    unread = " | ".join(ours.get("unread", []))
    tables = {t["name"]: t for t in ours["tables"]
              if not (t.get("attributes", 0) & SYSTEM) and not (t.get("attributes", 0) & LINKED)
              and not t["name"].startswith("MSys")}
    jtables = {t["name"]: t for t in theirs["tables"] if not t["name"].startswith("MSys")}
    if set(tables) != set(jtables):
        out.append("tables: ours %s, jetcheck %s" % (sorted(set(tables) - set(jtables)),
                                                     sorted(set(jtables) - set(tables))))
    relationship_names = {r["name"] for r in theirs.get("relationships", [])}
    for name in sorted(set(tables) & set(jtables)):
        t, j = tables[name], jtables[name]
        names = [f["name"] for f in t["fields"]]
        jnames = [c["name"] for c in j["columns"]]
        if names != jnames:
            out.append("%s: fields %s, jetcheck %s" % (name, names, jnames))
            continue
        for f, c in zip(t["fields"], j["columns"]):
            want = JACKCESS_TYPES.get(c["type"])
            named = "campo %s della tabella %s" % (f["name"], name) in unread
            if want is None or named:
                if not named:
                    out.append("%s.%s: type %s of jetcheck, not named as unread" % (name, f["name"], c["type"]))
                continue
            if f["type"] != want:
                out.append("%s.%s: type %d, jetcheck %s" % (name, f["name"], f["type"], c["type"]))
            if want == 10 and f["size"] != c["length"]:
                out.append("%s.%s: size %d, jetcheck %d" % (name, f["name"], f["size"], c["length"]))
            if want == 4 and bool(f.get("autoNumber")) != c["auto"]:
                out.append("%s.%s: AutoNumber %s, jetcheck %s" % (name, f["name"], f.get("autoNumber"), c["auto"]))
        strip = lambda cols: [c[:-5] if c.endswith(" DESC") else c for c in cols]
        jindexes = {i["name"]: i for i in j["indexes"]}
        jpk = next((strip(i["columns"]) for i in j["indexes"] if i["primary"]), [])
        if t.get("primaryKey", []) != jpk:
            out.append("%s: primary key %s, jetcheck %s" % (name, t.get("primaryKey"), jpk))
        mine = set()
        for i in t["indexes"]:
            mine.add(i["name"])
            k = jindexes.get(i["name"])
            if k is None:
                out.append("%s: index %s unknown to jetcheck" % (name, i["name"]))
            elif i["fields"] != strip(k["columns"]) or i["unique"] != k["unique"] or i["primary"] != k["primary"]:
                out.append("%s: index %s %s unique=%s, jetcheck %s unique=%s" % (
                    name, i["name"], i["fields"], i["unique"], k["columns"], k["unique"]))
        for n in sorted(set(jindexes) - mine):
            # Jet names the referenced side of a relationship ".rC", ".rB", ...
            if n in relationship_names or n.startswith(".") or "indice %s della tabella %s" % (n, name) in unread:
                continue
            out.append("%s: index %s of jetcheck missing" % (name, n))
    queries = {q["name"]: q for q in ours["queries"]}
    jqueries = {q["name"]: q for q in theirs["queries"]}
    if set(queries) != set(jqueries):
        out.append("queries: ours %s, jetcheck %s" % (sorted(set(queries) - set(jqueries)),
                                                      sorted(set(jqueries) - set(queries))))
    for name in sorted(set(queries) & set(jqueries)):
        q, k = queries[name], jqueries[name]
        if q["type"] != QUERY_KINDS.get(k["type"]):
            out.append("query %s: kind %d, jetcheck %s" % (name, q["type"], k["type"]))
        elif k["sql"] is not None and words(q["sql"]) != words(k["sql"]):
            out.append("query %s: SQL %r, jetcheck %r" % (name, q["sql"], k["sql"]))
    return out


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    zolvent, real, jar_dir = argv[1:4]
    if not os.path.isdir(real) or not os.path.isfile(os.path.join(jar_dir, "jetcheck.jar")):
        print("SKIP: real Access files or jetcheck not found (%s, %s)" % (real, jar_dir))
        return 77
    if shutil.which("java") is None:
        print("SKIP: java is not installed (default-jre-headless)")
        return 77
    files = argv[4:] or sorted(os.path.join(real, f) for f in os.listdir(real)
                               if f.lower().endswith((".mdb", ".accdb")))
    northwind = os.path.join(real, "..", "northwind.mdb")
    if not argv[4:] and os.path.isfile(northwind):
        files.append(os.path.normpath(northwind))
    failures = []
    if shutil.which("javac") is None:
        print("SKIP: javac is not installed (default-jdk-headless): JetProperties.java cannot be compiled")
        return 77
    work = tempfile.mkdtemp()
    counts = {}
    try:
        classes = os.path.join(work, "classes")
        os.makedirs(classes)
        p = subprocess.run(["javac", "-cp", os.path.join(jar_dir, "jetcheck.jar"), "-d", classes,
                            os.path.join(os.path.dirname(os.path.abspath(__file__)), "JetProperties.java")],
                           capture_output=True)
        if p.returncode != 0:
            print("FAIL: JetProperties.java: %s" % p.stderr.decode("utf-8", "replace"))
            return 1
        home = os.path.join(work, "home")
        run = lambda *a: subprocess.run([zolvent, "--home", home] + list(a), capture_output=True, timeout=300)
        run("init")
        p = run("project", "add", "--name", "Reale", "--source", files[0], "--dest", os.path.join(work, "site"))
        if p.returncode != 0:
            print("FAIL: project add: %s" % p.stderr.decode("utf-8", "replace"))
            return 1
        for path in files:
            name = os.path.basename(path)
            p = subprocess.run([zolvent, "inspect", "--json", path], capture_output=True, timeout=300)
            if p.returncode != 0:
                failures.append("%s: inspect refused it: %s" % (name, p.stderr.decode("utf-8", "replace").strip()))
                continue
            ours = json.loads(p.stdout)
            theirs = jetcheck(jar_dir, path)
            if not theirs.get("open"):
                failures.append("%s: jetcheck cannot open it: %s" % (name, theirs.get("error")))
                continue
            diff = compare(ours, theirs)
            diff += compare_properties(ours, jet_properties(classes, jar_dir, path), counts)
            if ours.get("unread"):
                # the text form names the same parts not read
                text = subprocess.run([zolvent, "inspect", path], capture_output=True, timeout=300)
                shown = text.stdout.decode("utf-8", "replace")
                if "Parti non lette: %d" % len(ours["unread"]) not in shown or \
                        any(u not in shown for u in ours["unread"]):
                    diff.append("inspect's text does not list the parts not read")
            failures += ["%s: %s" % (name, d) for d in diff]
            run("project", "set", "Reale", "--source", path)
            p = run("--yes", "import", "Reale")
            if p.returncode != 0:
                failures.append("%s: import refused it: %s" % (name, p.stderr.decode("utf-8", "replace").strip()))
            elif ours.get("unread"):
                # import goes on with the rest and says which parts it did not read
                said = (p.stdout + p.stderr).decode("utf-8", "replace")
                if any(u not in said for u in ours["unread"]):
                    failures.append("%s: import does not name the parts not read" % name)
            print("%-55s %s%s" % (name, "differs" if diff else "agrees",
                                  "; not read: %d" % len(ours["unread"]) if ours.get("unread") else ""))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    print("properties set and compared: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    print("%d files, %d failures" % (len(files), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
