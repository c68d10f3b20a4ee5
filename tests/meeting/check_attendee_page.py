"""Checks what every page attendees read must be: valid HTML5 (html5lib,
strict), its language, character set and viewport declared, every form field
labelled, no link to a plugin download or check and no word of a plugin, and
the notice that the meeting viewer is not included.
Usage: check_attendee_page.py PAGE [TEXT...]: each TEXT must also be shown
somewhere on the page (white space collapsed)."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from page_parse import read_page, text_of  # noqa: E402

NOTICE = "needs the meeting viewer, which this release does not include."
UNLABELLED_TYPES = {"hidden", "submit", "button", "reset", "image"}
PLUGIN = re.compile(r"flash|adobe|macromedia|plug-?in", re.I)

page, wanted = sys.argv[1], sys.argv[2:]
problems = []


def shown(element):
    return " ".join(text_of(element).split())


_, doc = read_page(page)

root = doc if doc.tag == "html" else doc.find(".//html")
lang = root.get("lang", "")
if not re.fullmatch(r"[A-Za-z]{2,3}(-[A-Za-z0-9]{2,8})*", lang):
    problems.append("html lang %r" % lang)
metas = doc.findall(".//head/meta")
if not any((m.get("charset") or "").lower() == "utf-8" for m in metas):
    problems.append("no <meta charset=utf-8>")
if not any(m.get("name") == "viewport" and "width=device-width" in (m.get("content") or "") for m in metas):
    problems.append("no viewport for phones")
title = doc.find(".//head/title")
if title is None or not shown(title):
    problems.append("empty title")

labelled = {label.get("for") for label in doc.iter("label") if label.get("for")}
inside_label = set()
for label in doc.iter("label"):
    for element in label.iter():
        inside_label.add(element)
for element in doc.iter():
    if element.tag not in ("input", "select", "textarea"):
        continue
    if element.tag == "input" and (element.get("type") or "text").lower() in UNLABELLED_TYPES:
        continue
    if element in inside_label or element.get("aria-label") or (element.get("id") and element.get("id") in labelled):
        continue
    problems.append("field %r has no label" % element.get("name"))
for label in doc.iter("label"):
    if not shown(label):
        problems.append("empty label for %r" % label.get("for"))

for element in doc.iter():
    for name in ("href", "src", "data", "action"):
        value = element.get(name) or ""
        if PLUGIN.search(value) or "<!--" in value:
            problems.append("%s=%r" % (name, value))
body = doc.find(".//body")
body_text = shown(body)
for word in PLUGIN.findall(body_text):
    problems.append("the page still speaks of %r" % word)
if "<!--" in body_text:
    problems.append("marker left in text")
notices = [shown(p) for p in doc.iter() if "notice" in (p.get("class") or "").split()]
if not any(NOTICE in n for n in notices):
    problems.append("no viewer notice; notices: %r" % notices)
for text in wanted:
    if " ".join(text.split()) not in body_text:
        problems.append("%r not shown" % text)

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
