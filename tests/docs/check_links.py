#!/usr/bin/env python3
"""Checks the links between the project's documents: check_links.py SOURCE_DIR

Every relative link of README.md, CONTRIBUTING.md and doc/*.md must name a
file of the repository, and a link with a #fragment a heading of that file
(by the anchors a Markdown renderer derives from headings: lower case,
punctuation dropped, spaces as hyphens). Links to other sites are not
followed. Prints each broken link with its file and line; exit status 1 when
there is one.
"""
import pathlib
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchors(path):
    found = set()
    in_code = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            in_code = not in_code
            continue
        match = None if in_code else HEADING.match(line)
        if match:
            text = re.sub(r"[`*_]", "", match.group(1)).lower()
            text = re.sub(r"[^\w\- ]", "", text)
            found.add(text.replace(" ", "-"))
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    documents = [root / "README.md", root / "CONTRIBUTING.md", *sorted((root / "doc").glob("*.md"))]
    broken = []
    for document in documents:
        in_code = False
        for number, line in enumerate(document.read_text(encoding="utf-8").splitlines(), 1):
            if line.startswith("```"):
                in_code = not in_code
            if in_code:
                continue
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target):
                    continue
                name, _, fragment = target.partition("#")
                path = (document.parent / name).resolve() if name else document
                where = f"{document.relative_to(root)}:{number}: {target}"
                if not path.exists():
                    broken.append(f"{where}: no such file")
                elif fragment and path.suffix == ".md" and fragment not in anchors(path):
                    broken.append(f"{where}: no such heading in {path.relative_to(root)}")
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
