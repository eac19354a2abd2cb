#!/usr/bin/env python3
"""Turns a manual page written in Markdown into man(7) source.

  md2man.py SOURCE.md README.md OUT.1[.gz] [DATE VERSION]

A line "{{README: Section}}" in the source is replaced by the README's
section of that heading ("## Section", up to the next "## "), so the text
the README and the manual pages share is written once, in the README.
"{{README?: Section | HEADING}}" does the same under a page section of its
own, and only when the README has that section.
The source's first line is "% NAME SECTION DATE VERSION" (the .TH line);
"# HEADING" lines become sections, "## heading" and the README's "###"
subsections. Paragraphs, "-" and "1." lists (one level of nesting), tables
and code blocks are the Markdown this needs; `code`, **bold** and *italic*
inside a line.
"""
import gzip
import re
import sys


def readme_section(readme, title):
    lines, taking = [], False
    for line in readme.splitlines():
        if line.startswith("## "):
            if taking:
                break
            taking = line[3:].strip() == title
            continue
        if taking:
            lines.append(line)
    if not taking:
        sys.exit("md2man: README.md has no section \"## %s\"" % title)
    # The README's subsections sit one level below its sections.
    return ["## " + l[4:] if l.startswith("### ") else l for l in lines]


def escape(text):
    text = text.replace("\\", "\\e")
    return text


def inline(text):
    # A picture has no place on a terminal; a link keeps its text.
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)
    text = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", text)
    out, pos = [], 0
    for m in re.finditer(r"`([^`]+)`|\*\*([^*]+)\*\*|(?<![\w*])\*([^*\s][^*]*)\*(?!\w)", text):
        out.append(escape(text[pos:m.start()]))
        if m.group(1) is not None:
            out.append("\\fB" + escape(m.group(1)).replace("-", "\\-") + "\\fR")
        elif m.group(2) is not None:
            out.append("\\fB" + escape(m.group(2)) + "\\fR")
        else:
            out.append("\\fI" + escape(m.group(3)) + "\\fR")
        pos = m.end()
    out.append(escape(text[pos:]))
    line = "".join(out)
    if line.startswith(".") or line.startswith("'"):
        line = "\\&" + line
    return line


def table(rows):
    cells = [[c.strip() for c in r.strip().strip("|").split("|")] for r in rows]
    head, body = cells[0], [r for r in cells[2:]]
    n = len(head)
    # Narrow columns: ragged right, so tbl's text blocks need not stretch.
    out = [".ad l", ".TS", "allbox tab(\t);", " ".join(["lb"] * n), " ".join(["lx"] * n) + "."]
    for r in [head] + body:
        r = (r + [""] * n)[:n]
        out.append("\t".join("T{\n" + inline(c) + "\nT}" for c in r))
    # The box's last rule takes the line the next paragraph's space would
    # have had: a space of its own keeps the text off the table.
    out += [".TE", ".sp", ".ad b"]
    return out


def without_pictures(lines):
    """A picture has no place on a terminal: a line that holds only a picture
    goes, and with it the paragraph just before it when that only
    introduces it (it ends with a colon)."""
    picture = re.compile(r"\s*!\[[^\]]*\]\([^)]*\)\s*")
    kept = []
    for line in lines:
        if not picture.fullmatch(line):
            kept.append(line)
            continue
        end = len(kept)
        while end > 0 and not kept[end - 1].strip():
            end -= 1
        if end > 0 and kept[end - 1].rstrip().endswith(":"):
            start = end
            while start > 0 and kept[start - 1].strip():
                start -= 1
            del kept[start:]
    return kept


def convert(lines):
    lines = without_pictures(lines)
    out = []
    i = 0
    in_list = None  # indentation of the current list's items, or None
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if stripped.startswith("```"):
            i += 1
            out += [".PP", ".nf"]
            while i < len(lines) and not lines[i].strip().startswith("```"):
                out.append(inline_code(lines[i]))
                i += 1
            out.append(".fi")
            i += 1
            continue
        if not stripped:
            i += 1
            continue
        if line.startswith("# "):
            out.append(".SH " + line[2:].strip().upper())
            in_list = None
            i += 1
            continue
        if line.startswith("## "):
            out.append(".SS " + inline(line[3:].strip()))
            in_list = None
            i += 1
            continue
        if stripped.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                rows.append(lines[i])
                i += 1
            out += ([".RS 4"] if indent else []) + [".sp"] + table(rows) + ([".RE"] if indent else [])
            continue
        # A code block: four spaces in from the text it belongs to (a list
        # item's text stands two in from its marker).
        code = 4 if in_list is None else in_list + 6
        if indent >= code:
            pad = " " * code
            out += ([".PP"] if in_list is None else [".IP \"\" 4"]) + [".RS 4", ".nf"]
            while i < len(lines) and (lines[i].startswith(pad) or not lines[i].strip()):
                if lines[i].strip() or (i + 1 < len(lines) and lines[i + 1].startswith(pad)):
                    out.append(inline_code(lines[i][code:]))
                i += 1
            out += [".fi", ".RE"]
            continue
        item = re.match(r"( *)(- |\d+\. )(.*)", line)
        if item:
            level = len(item.group(1))
            mark = "\\(bu" if item.group(2) == "- " else item.group(2).strip()
            nested = level > 0
            text = [item.group(3)]
            i += 1
            while i < len(lines) and lines[i].strip() and not re.match(r" *(- |\d+\. |\|)", lines[i]) \
                    and not lines[i].startswith("#"):
                text.append(lines[i].strip())
                i += 1
            if nested:
                out += [".RS 4", ".IP %s 4" % mark, inline(" ".join(text)), ".RE"]
            else:
                out += [".IP %s 4" % mark, inline(" ".join(text))]
            in_list = level
            continue
        # A paragraph; inside a list, text indented under an item continues it.
        text = []
        while i < len(lines) and lines[i].strip() and not re.match(r" *(- |\d+\. |\||```)", lines[i]) \
                and not lines[i].startswith("#"):
            text.append(lines[i].strip())
            i += 1
        if in_list is not None and indent > 0:
            out += [".IP \"\" 4", inline(" ".join(text))]
        else:
            in_list = None
            out += [".PP", inline(" ".join(text))]
    return out


def inline_code(line):
    line = escape(line)
    if line.startswith(".") or line.startswith("'"):
        line = "\\&" + line
    return line


def main():
    source_path, readme_path, out_path = sys.argv[1:4]
    values = dict(zip(["@DATE@", "@VERSION@"], sys.argv[4:6]))
    with open(source_path, encoding="utf-8") as f:
        text = f.read()
    for key, value in values.items():
        text = text.replace(key, value)
    source = text.splitlines()
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()
    title = source[0]
    if not title.startswith("% "):
        sys.exit("md2man: %s must start with \"% NAME SECTION DATE VERSION\"" % source_path)
    name, section, date, version = title[2:].split(None, 3)
    lines = []
    for line in source[1:]:
        m = re.fullmatch(r"\{\{README: (.+)\}\}", line.strip())
        optional = re.fullmatch(r"\{\{README\?: (.+) \| (.+)\}\}", line.strip())
        if m:
            lines += readme_section(readme, m.group(1))
        elif optional:
            # A section another part of the work adds: under its own heading
            # once the README has it, left out until then.
            if re.search(r"^## %s\s*$" % re.escape(optional.group(1)), readme, re.M):
                lines += ["# " + optional.group(2)] + readme_section(readme, optional.group(1))
        else:
            lines.append(line)
    head = ["'\\\" t", ".TH %s %s \"%s\" \"DOVRIN %s\"" % (name.upper(), section, date, version)]
    page = ("\n".join(head + convert(lines)) + "\n").encode("utf-8")
    if out_path.endswith(".gz"):
        # Compressed as installed pages are, with no time stamp inside, so
        # the same source always gives the same bytes.
        with open(out_path, "wb") as f:
            f.write(gzip.compress(page, 9, mtime=0))
    else:
        with open(out_path, "wb") as f:
            f.write(page)


if __name__ == "__main__":
    main()
