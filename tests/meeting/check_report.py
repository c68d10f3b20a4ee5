"""Reads a report or page the way its user's tools would and checks what it shows.
Usage:
  check_report.py html FILE TEXT...   every TEXT appears in the page's visible text
                                      (html5lib), and the page has no script element
  check_report.py xml FILE TEXT...    every TEXT is an attribute value or a text of
                                      the document (ElementTree)
  check_report.py csv FILE JSON       the rows (Python's csv) equal the JSON list of lists
  check_report.py form FILE           prints the first form's action and fields as JSON
Problems go to standard output; the exit code is 1 when there are any."""
import csv
import json
import sys
import xml.etree.ElementTree as ET

import html5lib

mode, path = sys.argv[1:3]
wanted = sys.argv[3:]
problems = []


def html_document():
    with open(path, "rb") as f:
        return html5lib.parse(f.read(), namespaceHTMLElements=False)


if mode == "html":
    doc = html_document()
    text = "\n".join(t for t in doc.itertext())
    for element in doc.iter():
        if element.tag in ("script", "iframe", "object"):
            problems.append("unexpected element " + element.tag)
    for w in wanted:
        if w not in text:
            problems.append("missing text %r" % w)
elif mode == "xml":
    root = ET.parse(path).getroot()
    found = set()
    for element in root.iter():
        found.update(element.attrib.values())
        if element.text and element.text.strip():
            found.add(element.text.strip())
    for w in wanted:
        if w not in found:
            problems.append("missing value %r" % w)
elif mode == "csv":
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    expected = json.loads(wanted[0])
    if rows != expected:
        problems.append("rows %r, expected %r" % (rows, expected))
elif mode == "form":
    doc = html_document()
    form = doc.find(".//form")
    if form is None:
        problems.append("no form")
    else:
        fields = []
        for element in form.iter():
            if element.tag in ("input", "select", "textarea") and element.get("name"):
                fields.append([element.get("name"), element.get("value", "")])
        print(json.dumps({"action": form.get("action"), "method": form.get("method"), "fields": fields}))
else:
    problems.append("unknown mode " + mode)

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
