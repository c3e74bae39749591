#!/usr/bin/env python3
"""Every path a packaged page names is in the package, or plainly the source tree's.

    check_doc_paths.py ROOT [OTHER_LIST]

ROOT is an unpacked package (the folder holding include/, lib/, share/). The pages are the
Markdown files under share/doc/kzui/ and a README.md at ROOT. OTHER_LIST, when given, is a
file listing the other platforms' packages, one member a line (its first folder, the archive's
own, is dropped): a path found only there is still a path of the package the reader has.

A path is a Markdown link's target, or a word of a code span that holds a slash. It passes
when it names something (a file, a folder, or a layout by its base path without ".kzd"),
relative to its page or to ROOT (written PREFIX/... or not), in this package or in the other
platform's; when the paragraph it stands in (or a line of that
paragraph's list item) says "source tree"; or when the page's opening paragraph says the page
is about the source tree. Words with a placeholder in capitals (FILE.kzd, VERSION), a variable
($ORIGIN) or a wildcard are no paths. Fails listing every path that passes none of these.
"""
import os
import re
import sys

PLACEHOLDER = re.compile(r"(^|[/.\-_])[A-Z][A-Z0-9]+([/.\-_]|$)")
PATH_WORD = re.compile(r"^[A-Za-z0-9_.\-+/]+$")
LINK = re.compile(r"\]\(([^)\s]+)\)")
CODE = re.compile(r"`([^`]+)`")


def paragraphs(text):
    """The page's paragraphs, fenced blocks each one paragraph, with their first line."""
    out, block, start, fenced = [], [], 1, False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            if fenced:
                block.append(line)
                out.append((start, "\n".join(block)))
                block, fenced = [], False
                continue
            if block:
                out.append((start, "\n".join(block)))
            block, start, fenced = [line], number, True
            continue
        if not fenced and not line.strip():
            if block:
                out.append((start, "\n".join(block)))
            block = []
            continue
        if not block:
            start = number
        block.append(line)
    if block:
        out.append((start, "\n".join(block)))
    return out


def candidates(paragraph):
    fenced = paragraph.startswith("```")
    found = []
    if not fenced:
        found += [("link", t) for t in LINK.findall(paragraph)]
        spans = CODE.findall(paragraph)
    else:
        spans = []  # commands in fenced blocks show what a user types; PREFIX paths are checked
        for line in paragraph.split("\n")[1:-1]:
            spans += [w for w in line.split() if w.startswith("PREFIX/")]
    for span in spans:
        for word in re.split(r"[\s=,]+", span):
            word = word.strip("\"'()[]:;")
            if "/" not in word or "://" in word or word.startswith("-"):
                continue
            if not PATH_WORD.match(word) or word.startswith("/"):
                continue
            if PLACEHOLDER.search(word.replace("PREFIX/", "", 1)):
                continue
            found.append(("code", word))
    return found


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    root = os.path.realpath(sys.argv[1])
    other = set()
    if len(sys.argv) == 3:
        with open(sys.argv[2], encoding="utf-8") as f:
            for line in f:
                parts = line.strip().rstrip("/").split("/", 1)
                if len(parts) == 2:
                    member = parts[1]
                    while member:
                        other.add(member)
                        member = os.path.dirname(member)
    docs = os.path.join(root, "share", "doc", "kzui")
    pages = [os.path.join(root, "README.md")] if os.path.exists(os.path.join(root, "README.md")) else []
    for folder, _, files in os.walk(docs):
        pages += [os.path.join(folder, f) for f in sorted(files) if f.endswith(".md")]

    def exists(page, target):
        target = target.split("#", 1)[0]
        if not target:
            return True  # an anchor of the same page: the links check reads those
        bases = [os.path.dirname(page), root]
        if target.startswith("PREFIX/"):
            target, bases = target[len("PREFIX/"):], [root]
        for base in bases:
            path = os.path.normpath(os.path.join(base, target))
            # A layout is named by its base path, as the example takes it: LAYOUT.kzd is there.
            if os.path.exists(path) or os.path.exists(path + ".kzd"):
                return True
            relative = os.path.relpath(path, root)
            if not relative.startswith("..") and relative.rstrip("/") in other:
                return True
        return False

    missing = []
    for page in pages:
        with open(page, encoding="utf-8") as f:
            text = f.read()
        parts = paragraphs(text)
        opening = next((p for _, p in parts if not p.startswith("#")), "")
        if "source tree" in opening:
            continue  # a page about the source tree itself
        for start, paragraph in parts:
            if "source tree" in paragraph:
                continue
            for kind, target in candidates(paragraph):
                if not exists(page, target):
                    missing.append("%s:%d: %s %s" % (os.path.relpath(page, root), start, kind, target))
    if missing:
        print("paths the packaged pages name that are neither in the package nor marked as the "
              "source tree's:\n  " + "\n  ".join(missing))
        return 1
    print("every path of %d packaged pages is in the package or marked as the source tree's" % len(pages))
    return 0


if __name__ == "__main__":
    sys.exit(main())
