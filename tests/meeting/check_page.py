"""Checks a page the program built: valid HTML5 (html5lib, strict), no page
marker left, the meeting's texts shown as typed, and for registration pages
the form or the closed notice with the option lists of the fixture.
Usage: check_page.py PAGE MODE FIXTURE, MODE meeting|open|closed; expected
values come from the environment (EXPECT_TITLE, EXPECT_DESCRIPTION,
EXPECT_HOST, EXPECT_VIEW, EXPECT_ACTION; EXPECT_HOSTROW, the start of
the Meeting Host row's text, and EXPECT_MAIL, a link of that row)."""
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from page_parse import read_page, text_of  # noqa: E402

page, mode, fixture = sys.argv[1:4]
problems = []


def expect(name):
    return os.environ.get("EXPECT_" + name)


_, doc = read_page(page)

allowed = {"BEGIN_REGISTRATION", "END_REGISTRATION"}
for element in doc.iter():
    if element.tag is ET.Comment:
        if element.text.strip() not in allowed:
            problems.append("marker left: " + element.text)
        continue
    for name, value in element.attrib.items():
        if "<!--" in value:
            problems.append("marker left in %s=%r" % (name, value))
    if element.text and "<!--" in element.text:
        problems.append("marker left in text: " + element.text)

title = expect("TITLE")
if title is not None:
    if text_of(doc.find(".//title")) != title:
        problems.append("title %r" % text_of(doc.find(".//title")))
    if text_of(doc.find(".//h3")) != title:
        problems.append("heading %r" % text_of(doc.find(".//h3")))
description = expect("DESCRIPTION")
if description is not None:
    shown = text_of(doc.find(".//body/p"))
    if shown != description:
        problems.append("description %r" % shown)
host = expect("HOST")
if host is not None:
    cells = [text_of(td) for td in doc.iter("td")]
    if not any(host in cell for cell in cells):
        problems.append("host %r not in %r" % (host, cells))
host_row, mail = expect("HOSTROW"), expect("MAIL")
if host_row is not None or mail is not None:
    cells = None
    for row in doc.iter("tr"):
        tds = row.findall("td")
        if len(tds) == 2 and text_of(tds[0]).strip() == "Meeting Host":
            cells = tds
    if cells is None:
        problems.append("no Meeting Host row")
    else:
        shown = " ".join(text_of(cells[1]).split())
        if host_row is not None and not shown.startswith(host_row):
            problems.append("host row %r, expected it to start with %r" % (shown, host_row))
        links = [a.get("href") for a in cells[1].iter("a")]
        if mail is not None and mail not in links:
            problems.append("host row links %r, expected %r" % (links, mail))
view = expect("VIEW")
if view is not None:
    links = [a.get("href") for a in doc.iter("a")]
    if view not in links:
        problems.append("view address %r not in %r" % (view, links))

states, countries = [], []
with open(fixture, encoding="utf-8") as f:
    target = None
    for line in f:
        line = line.rstrip("\n")
        if line == "# state":
            target = states
        elif line == "# country":
            target = countries
        else:
            target.append(tuple(line.split("\t")))

forms = doc.findall(".//form")
if mode == "open":
    if len(forms) != 1:
        problems.append("%d forms" % len(forms))
    else:
        form = forms[0]
        if form.get("action") != expect("ACTION"):
            problems.append("action %r" % form.get("action"))
        names = {i.get("name") for i in form.iter("input")} | {s.get("name") for s in form.iter("select")}
        for field in ("email", "fullname", "title", "companyname", "phonenumber", "phoneext", "street", "city",
                      "state", "country"):
            if field not in names:
                problems.append("no field " + field)
        for name, rows in (("state", states), ("country", countries)):
            select = form.find(".//select[@name='%s']" % name)
            options = [(o.get("value"), text_of(o)) for o in select.iter("option")][1:]
            if options != rows:
                problems.append("%s options differ: %d rows" % (name, len(options)))
    status = text_of(doc.find(".//p[@id='registration_status']"))
    if status != "Please enter the following information to continue.":
        problems.append("status %r" % status)
elif mode == "closed":
    if forms:
        problems.append("form still present")
    status = text_of(doc.find(".//p[@id='registration_status']"))
    if status != "Registration for this meeting is closed.":
        problems.append("status %r" % status)

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
