#!/usr/bin/env python3
"""Every relative link of the documentation resolves: the file exists and, when the link names
an anchor, the page has a heading with that anchor (GitHub's rule: lower case, punctuation
other than '-' and '_' dropped, spaces to '-', a repeated heading gets -1, -2, ...).
Usage: check_links.py SOURCE_DIR. Exits 1 and lists every broken link."""
import os
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def slug(text):
    text = re.sub(r"<[^>]+>", "", text).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        seen, found, fenced = {}, set(), False
        with open(path, encoding="utf-8") as f:
            for line in f:
                if FENCE.match(line):
                    fenced = not fenced
                    continue
                m = None if fenced else HEADING.match(line)
                if not m:
                    continue
                base = slug(m.group(2))
                n = seen.get(base, 0)
                seen[base] = n + 1
                found.add(base if n == 0 else f"{base}-{n}")
        cache[path] = found
    return cache[path]


def pages(root):
    yield os.path.join(root, "README.md")
    for folder, _, files in os.walk(os.path.join(root, "docs")):
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def main():
    root = os.path.abspath(sys.argv[1])
    broken = []
    for page in pages(root):
        fenced = False
        with open(page, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if FENCE.match(line):
                    fenced = not fenced
                if fenced:
                    continue
                for target in LINK.findall(line):
                    if re.match(r"^[a-z]+:", target):
                        continue  # an address, not a page of ours
                    path, _, anchor = target.partition("#")
                    full = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                    where = f"{os.path.relpath(page, root)}:{number}: {target}"
                    if not os.path.exists(full):
                        broken.append(f"{where} (no such file)")
                    elif anchor and full.endswith(".md") and anchor not in anchors(full):
                        broken.append(f"{where} (no heading with that anchor)")
    for b in broken:
        print(b)
    if broken:
        print(f"{len(broken)} broken links")
        return 1
    print("every link of the documentation resolves")
    return 0


if __name__ == "__main__":
    sys.exit(main())
