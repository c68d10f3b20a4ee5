"""What the page checks share: reading a page as strict HTML5 and the
visible text of an element."""
import sys
import xml.etree.ElementTree as ET

import html5lib


def read_page(page):
    """The page's bytes and tree; a page that is not valid HTML5 ends the
    check with the parser's message (it names the position)."""
    with open(page, "rb") as f:
        data = f.read()
    try:
        return data, html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(data)
    except Exception as error:
        print("not valid HTML5:", error)
        sys.exit(1)


def text_of(element):
    """Visible text, line breaks for <br>."""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "br":
            parts.append("\n")
        elif child.tag is not ET.Comment:
            parts.append(text_of(child))
        parts.append(child.tail or "")
    return "".join(parts)
