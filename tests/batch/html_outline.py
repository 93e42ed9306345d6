#!/usr/bin/env python3
"""Reads an HTML page the way a browser's tokenizer does and prints, as one
JSON object, what the contact sheet tests look at: whether every element is
closed in order (void elements excepted), every address the page uses
(src, href and CSS url()), the text of each element class, and any script or
external resource. Usage: html_outline.py PAGE"""
import json
import re
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}


class Outline(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.addresses = []
        self.texts = {}
        self.tags = {}
        self.doctype = False
        self.in_style = False
        self.styles = ""

    def handle_decl(self, decl):
        if decl.lower() == "doctype html":
            self.doctype = True

    def handle_starttag(self, tag, attrs):
        self.tags[tag] = self.tags.get(tag, 0) + 1
        a = dict(attrs)
        for name in ("src", "href"):
            if name in a:
                self.addresses.append(a[name])
        for name in a:
            if name.startswith("on"):
                self.errors.append("event handler attribute " + name)
        if tag == "style":
            self.in_style = True
        if tag not in VOID:
            self.stack.append((tag, a.get("class", "")))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            self.errors.append("end tag of void element " + tag)
            return
        if not self.stack or self.stack[-1][0] != tag:
            self.errors.append("unexpected </%s> (open: %s)" % (tag, [t for t, _ in self.stack]))
            return
        self.stack.pop()
        if tag == "style":
            self.in_style = False

    def handle_data(self, data):
        if self.in_style:
            self.styles += data
            return
        for _, cls in self.stack:
            for c in cls.split():
                self.texts.setdefault(c, []).append(data)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        page = f.read()
    p = Outline()
    p.feed(page)
    p.close()
    if p.stack:
        p.errors.append("unclosed: %s" % [t for t, _ in p.stack])
    if not p.doctype:
        p.errors.append("no <!DOCTYPE html>")
    p.addresses += re.findall(r"url\(\s*['\"]?([^'\")]+)", p.styles)
    p.addresses += re.findall(r"@import\s+['\"]([^'\"]+)", p.styles)
    print(json.dumps({"errors": p.errors, "addresses": p.addresses, "tags": p.tags, "texts": p.texts},
                     ensure_ascii=False))


main()
