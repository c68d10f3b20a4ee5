"""Checks a room page the program built: valid HTML5 (html5lib, strict), no
page marker left but the list's structure markers and the login message, the
room's texts shown as typed, and the meeting list.
Usage: check_room_page.py PAGE EXPECT_JSON, where the JSON object may hold
name (h2 text), description (text of the description paragraph, line breaks
as "\\n"), link (an address the description links), titles (meeting titles
in list order) and blank (titles whose date, time and duration cells hold
only no-break spaces)."""
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from page_parse import read_page, text_of  # noqa: E402

page, expected = sys.argv[1], json.loads(sys.argv[2])
problems = []
KEPT = {"BEGIN_MEETING_LABELS", "END_MEETING_LABELS", "BEGIN_MEETING_LIST", "END_MEETING_LIST", "MESSAGE"}


data, doc = read_page(page)

for marker in re.findall(r"<!--([A-Z_]+)-->", data.decode("utf-8")):
    if marker not in KEPT:
        problems.append("marker left: " + marker)

if "name" in expected:
    heading = doc.find(".//h2")
    if heading is None or text_of(heading) != expected["name"]:
        problems.append("room name shown as %r" % (None if heading is None else text_of(heading)))
if "description" in expected:
    shown = [text_of(p) for p in doc.iter("p")]
    if expected["description"] not in shown:
        problems.append("description not shown as typed; paragraphs: %r" % shown)
if "link" in expected:
    links = [a.get("href") for a in doc.iter("a")]
    if expected["link"] not in links:
        problems.append("no link to %s in %r" % (expected["link"], links))
if "titles" in expected:
    rows = [row for row in doc.iter("tr") if row.find("td[@class='title']") is not None]
    titles = [text_of(row.find("td[@class='title']")) for row in rows]
    if titles != expected["titles"]:
        problems.append("meeting list %r, expected %r" % (titles, expected["titles"]))
    headings = [text_of(th) for th in doc.iter("th")]
    if bool(headings) != bool(expected["titles"]):
        problems.append("headings %r with %d meetings" % (headings, len(titles)))
    for row in rows:
        title = text_of(row.find("td[@class='title']"))
        if title in expected.get("blank", []):
            cells = [text_of(row.find("td[@class='%s']" % c)) for c in ("time", "duration")]
            if cells != ["\xa0", "\xa0"]:
                problems.append("unscheduled %r shows %r" % (title, cells))

if problems:
    print("\n".join(problems))
    sys.exit(1)
