#!/usr/bin/env python3
"""Opens the shipped documents with readers that are not ours: python-docx for the Word
files and poppler's pdftotext for the PDF files. Each must show the document's title (the
first "# " line of its Markdown source) and its headings. Exit 77 (skipped) when a reader
is not installed."""

import pathlib
import re
import shutil
import subprocess
import sys

SKIP = 77


def title_and_headings(source):
    title, headings = None, []
    for line in source.read_text(encoding="utf-8").splitlines():
        if line.startswith("# ") and title is None:
            title = line[2:].strip()
        elif line.startswith("## "):
            headings.append(line[3:].strip())
    clean = lambda s: s.replace("**", "").replace("`", "")
    return clean(title), [clean(h) for h in headings]


def squash(text):
    return re.sub(r"\s+", " ", text).strip()


def main():
    program_dir, docs_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    try:
        import docx  # python3-docx
    except ImportError:
        print("python3-docx is not installed: skipped")
        return SKIP
    if shutil.which("pdftotext") is None:
        print("pdftotext (poppler-utils) is not installed: skipped")
        return SKIP

    log_dirs = [d for d in program_dir.iterdir() if d.is_dir() and d.name.lower() == "log"]
    if len(log_dirs) != 1:
        print(f"expected one LOG folder in {program_dir}, found {[d.name for d in log_dirs]}")
        return 1
    documents = sorted(f for f in log_dirs[0].iterdir() if f.suffix.lower() in (".pdf", ".docx"))
    failures = []
    for doc in documents:
        source = docs_dir / (doc.stem + ".md")
        if not source.exists():
            continue  # not one of ours (a log written by the program)
        title, headings = title_and_headings(source)
        if doc.suffix.lower() == ".docx":
            d = docx.Document(str(doc))
            paragraphs = [p for p in d.paragraphs if p.text.strip()]
            if d.core_properties.title != title:
                failures.append(f"{doc.name}: core title {d.core_properties.title!r}, expected {title!r}")
            if not paragraphs or paragraphs[0].text != title or paragraphs[0].style.name != "Title":
                failures.append(f"{doc.name}: first paragraph is not the title")
            found = [p.text for p in paragraphs if p.style.name == "Heading 1"]
            if found != headings:
                failures.append(f"{doc.name}: headings {found}, expected {headings}")
        else:
            text = subprocess.run(["pdftotext", "-enc", "UTF-8", str(doc), "-"], check=True,
                                  capture_output=True, text=True).stdout
            text = squash(text)
            for wanted in [title] + headings:
                if squash(wanted) not in text:
                    failures.append(f"{doc.name}: text lacks {wanted!r}")
        print(f"{doc.name}: checked")
    if len([d for d in documents if (docs_dir / (d.stem + ".md")).exists()]) != 5:
        failures.append(f"expected the five documents, found {[d.name for d in documents]}")
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
