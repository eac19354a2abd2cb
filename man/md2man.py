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
inside a line. Lines between "<!-- source tree -->" and "<!-- /source tree -->"
speak of the source tree (make targets, build folders) and stay in the README.

Every page has the sections NAME, SYNOPSIS, DESCRIPTION, OPTIONS, EXIT STATUS,
EXAMPLES and SEE ALSO, and ENVIRONMENT and FILES where they apply, in the
order of man-pages(7); sections of a page's own stand between DESCRIPTION and
SEE ALSO. The page fits 80 columns (MANWIDTH=80): text is filled, a table is
narrowed by its rules, and a code block too wide for its place moves left,
to the page's edge at most; a line that is still too wide stops the build.
The roff written keeps its lines within 80 bytes where a space allows.
"""
import gzip
import re
import sys
import unicodedata

# The page's width at MANWIDTH=80, the body text's indent (man's 7n) and the
# indent a code block takes in from the text it belongs to.
PAGE_WIDTH = 80
BODY_INDENT = 7
CODE_INDENT = 4
# Longest roff line written where a space allows a break.
SOURCE_WIDTH = 78

REQUIRED = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"]
# The standard sections in the order of man-pages(7).
STANDARD_ORDER = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                  "EXAMPLES", "SEE ALSO"]


def fail(message):
    sys.exit("md2man: " + message)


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
        fail("README.md has no section \"## %s\"" % title)
    # The README's subsections sit one level below its sections.
    return ["## " + l[4:] if l.startswith("### ") else l for l in lines]


def without_source_tree(lines):
    """Drops what speaks of the source tree, and every other HTML comment
    line (the README's readers never see them either)."""
    kept, hidden = [], False
    for line in lines:
        stripped = line.strip()
        if stripped == "<!-- source tree -->":
            hidden = True
        elif stripped == "<!-- /source tree -->":
            hidden = False
        elif not hidden and not re.fullmatch(r"<!--.*-->", stripped):
            kept.append(line)
    if hidden:
        fail("\"<!-- source tree -->\" has no \"<!-- /source tree -->\"")
    return kept


def escape(text):
    text = text.replace("\\", "\\e")
    return text


def inline(text):
    return fill(markup(text))


def markup(text):
    """The roff of one line of Markdown text, on one line."""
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
    return "".join(out)


def text_line(line):
    """A line of text that roff must not take for a request."""
    if line.startswith(".") or line.startswith("'"):
        line = "\\&" + line
    return line


def roff_bytes(text):
    """The length of a roff line as mandoc counts it: a character beyond
    ASCII stands for its \\[uXXXX] escape."""
    return sum(1 if ord(c) < 128 else 8 for c in text)


def fill(text):
    """Filled text on roff lines of at most SOURCE_WIDTH bytes, broken at a
    single space (a line that began with a space would break the output)."""
    lines = []
    while roff_bytes(text) > SOURCE_WIDTH:
        cut = -1
        for m in re.finditer(r"(?<! ) (?! )", text):
            if roff_bytes(text[:m.start()]) > SOURCE_WIDTH:
                break
            cut = m.start()
        if cut <= 0:
            m = re.search(r"(?<! ) (?! )", text[1:])
            if not m:
                break
            cut = m.start() + 1
        lines.append(text_line(text[:cut]))
        text = text[cut + 1:]
    lines.append(text_line(text))
    return "\n".join(lines)


def columns(text):
    """Terminal columns of a line of a code block (wide characters take two)."""
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


def table(rows):
    cells = [[c.strip() for c in r.strip().strip("|").split("|")] for r in rows]
    head, body = cells[0], [r for r in cells[2:]]
    n = len(head)
    # Narrow columns: ragged right, so tbl's text blocks need not stretch.
    # The table fills the line, and each rule between two columns takes a
    # column more than tbl counts: the line is shorter by those.
    narrower = [".ll -%dn" % (n - 1)] if n > 1 else []
    out = [".ad l"] + narrower + [".TS", "allbox tab(\t);", " ".join(["lb"] * n), " ".join(["lx"] * n) + "."]
    for r in [head] + body:
        r = (r + [""] * n)[:n]
        out.append("\t".join("T{\n" + fill(breakable(markup(c))) + "\nT}" for c in r))
    # The box's last rule takes the line the next paragraph's space would
    # have had: a space of its own keeps the text off the table.
    out += [".TE"] + ([".ll"] if narrower else []) + [".sp", ".ad b"]
    return out


def breakable(text):
    """A narrow table cell may break a word such as Ctrl+Backspace or
    extended-keys after its + or -, where no hyphen is wanted."""
    return text.replace("+", "+\\:").replace("\\-", "\\-\\:")


def code_block(lines, indent, inset=True):
    """A code block set in from `indent` (the text it belongs to; further
    in by CODE_INDENT with `inset`) when it fits the page there, else as far
    in as it fits."""
    widest = max([columns(l) for l in lines] + [0])
    if inset and indent + CODE_INDENT + widest <= PAGE_WIDTH:
        return [".RS %d" % CODE_INDENT, ".nf"] + [inline_code(l) for l in lines] + [".fi", ".RE"]
    if indent + widest <= PAGE_WIDTH:
        return [".nf"] + [inline_code(l) for l in lines] + [".fi"]
    if widest <= PAGE_WIDTH:
        # As far in as it fits: a picture of the 80-column screen takes the
        # page's whole width.
        return [".in %dn" % (PAGE_WIDTH - widest), ".nf"] + [inline_code(l) for l in lines] + [".fi", ".in"]
    line = max(lines, key=columns)
    fail("a line of a code block is %d columns, wider than the page (%d): %s" %
         (columns(line), PAGE_WIDTH, line.strip()))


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
    lines = without_pictures(without_source_tree(lines))
    out = []
    i = 0
    in_list = None  # indentation of the current list's items, or None
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        indent = len(line) - len(line.lstrip(" "))
        if stripped.startswith("```"):
            i += 1
            block = []
            while i < len(lines) and not lines[i].strip().startswith("```"):
                block.append(lines[i])
                i += 1
            out += [".PP"] + code_block(block, BODY_INDENT, inset=False)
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
            block = []
            while i < len(lines) and (lines[i].startswith(pad) or not lines[i].strip()):
                if lines[i].strip() or (i + 1 < len(lines) and lines[i + 1].startswith(pad)):
                    block.append(lines[i][code:])
                i += 1
            if in_list is None:
                out += [".PP"] + code_block(block, BODY_INDENT)
            else:
                out += [".IP \"\" 4"] + code_block(block, BODY_INDENT + 4)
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
    return tidy(out)


def tidy(out):
    """A section heading starts a paragraph of itself: a paragraph or space
    request just after it is one too many (mandoc says so)."""
    kept = []
    for line in out:
        if line in (".PP", ".sp") and kept and kept[-1].startswith((".SH ", ".SS ")):
            continue
        kept.append(line)
    return kept


def inline_code(line):
    return text_line(escape(line))


def check_sections(source_path, headings):
    missing = [h for h in REQUIRED if h not in headings]
    if missing:
        fail("%s has no section %s" % (source_path, ", ".join(missing)))
    standard = [h for h in headings if h in STANDARD_ORDER]
    if standard != sorted(standard, key=STANDARD_ORDER.index) or len(set(standard)) != len(standard):
        fail("%s: the sections %s stand in the order %s" %
             (source_path, ", ".join(standard), ", ".join(h for h in STANDARD_ORDER if h in standard)))
    if headings[:3] != ["NAME", "SYNOPSIS", "DESCRIPTION"] or headings[-1] != "SEE ALSO":
        fail("%s: NAME, SYNOPSIS and DESCRIPTION come first and SEE ALSO last" % source_path)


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
        fail("%s must start with \"% NAME SECTION DATE VERSION\"" % source_path)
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
    check_sections(source_path, [l[2:].strip().upper() for l in lines if l.startswith("# ")])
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
