#!/usr/bin/env python3
"""Writes assets/i18n/<tag>.json in the key order of the English catalogue.

Usage: i18n-merge.py TAG [SHEET]

The result holds the current asset's texts, then the texts of SHEET (lines
"key.path<TAB>text", or "key.path#category<TAB>text" for one form of a counted key; "|" may stand for the tab;
"\\n" in a text is a line break), then the fixed texts of tests/data/i18n/golden.json,
which always win. Keys that none of them supplies stay out (the catalogue then shows the
English text).
"""
import json
import sys
from collections import OrderedDict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CATEGORIES = ["zero", "one", "two", "few", "many", "other"]


def flatten(node, prefix=""):
    out = OrderedDict()
    for k, v in node.items():
        path = f"{prefix}.{k}" if prefix else k
        if isinstance(v, dict) and not (set(v) <= set(CATEGORIES) and "other" in v):
            out.update(flatten(v, path))
        else:
            out[path] = v
    return out


def nest(flat):
    root = OrderedDict()
    for path, value in flat.items():
        node = root
        parts = path.split(".")
        for p in parts[:-1]:
            node = node.setdefault(p, OrderedDict())
        node[parts[-1]] = value
    return root


def main():
    tag = sys.argv[1]
    en = flatten(json.loads((ROOT / "assets/i18n/en.json").read_text(encoding="utf-8"),
                            object_pairs_hook=OrderedDict))
    target = ROOT / f"assets/i18n/{tag}.json"
    texts = OrderedDict()
    if target.exists():
        texts.update(flatten(json.loads(target.read_text(encoding="utf-8"),
                                        object_pairs_hook=OrderedDict)))
    if len(sys.argv) > 2:
        for n, line in enumerate(Path(sys.argv[2]).read_text(encoding="utf-8").splitlines(), 1):
            if not line.strip() or line.startswith("//"):
                continue
            key, _, text = line.partition("\t")
            if not _:
                key, _, text = line.partition("|")
            if not _:
                raise SystemExit(f"{sys.argv[2]}:{n}: no tab")
            text = text.replace("\\n", "\n")
            if "#" in key:
                key, cat = key.split("#")
                forms = texts.get(key)
                if not isinstance(forms, dict):
                    forms = OrderedDict()
                forms[cat] = text
                texts[key] = forms
            else:
                texts[key] = text
            if key not in en:
                raise SystemExit(f"{sys.argv[2]}:{n}: unknown key {key}")
    golden = json.loads((ROOT / "tests/data/i18n/golden.json").read_text(encoding="utf-8"),
                        object_pairs_hook=OrderedDict)
    for entry in golden:
        if entry["lang"] == tag:
            texts[entry["key"]] = entry["value"]
    ordered = OrderedDict()
    for key in en:
        if key in texts:
            value = texts[key]
            if isinstance(value, dict):
                value = OrderedDict((c, value[c]) for c in CATEGORIES if c in value)
            ordered[key] = value
    target.write_text(json.dumps(nest(ordered), ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    print(f"{tag}: {len(ordered)} of {len(en)} keys", file=sys.stderr)


if __name__ == "__main__":
    main()
