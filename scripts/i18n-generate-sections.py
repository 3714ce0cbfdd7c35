#!/usr/bin/env python3
"""Generates i18n/textsections.h, the typed accessors of the text catalogue, from the
English catalogue assets/i18n/en.json. Run it after adding, removing or renaming a key:

    scripts/i18n-generate-sections.py            # rewrite the header
    scripts/i18n-generate-sections.py --check    # exit 1 when the header is stale
"""
import json
import re
import subprocess
import sys
from collections import OrderedDict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE = ROOT / "assets/i18n/en.json"
TARGET = ROOT / "i18n/textsections.h"

CATEGORIES = {"zero", "one", "two", "few", "many", "other"}
INTEGER_PARAMS = {"n", "count", "port", "current", "total", "percent", "hours", "minutes",
                  "seconds", "milliseconds", "code"}
# Parameters that are texts although their name usually is a number.
TEXT_PARAMS = {"progress.sizeOf": {"current", "total"}}
# Accessor argument order where it differs from the order in the English text.
ARG_ORDER = {
    "errors.pairingFailedCode": ["code", "device"],
    "notices.uploadFailedCount": ["device", "count"],
    "notices.savedToCount": ["folder", "count"],
    "notices.uploadedToCount": ["device", "count"],
    "uploadSummary.stats": ["size", "speed", "time"],
}
# Key names that are C++ keywords.
RENAMED = {"delete": "deleteText"}


def formatted(text):
    """The header as the committed .clang-format lays it out, so that a regenerated header
    passes the formatting check unchanged."""
    result = subprocess.run(
        ["clang-format", "--style=file", f"--assume-filename={TARGET}"],
        input=text, capture_output=True, text=True, cwd=ROOT, check=True)
    return result.stdout


def is_plural(node):
    return isinstance(node, dict) and node and set(node) <= CATEGORIES and "other" in node


def class_name(path):
    return "".join(p[0].upper() + p[1:] for p in path.split(".")) + "Section"


def params_of(path, value):
    texts = value.values() if isinstance(value, dict) else [value]
    names = []
    for t in texts:
        for n in re.findall(r"\{(\w+)\}", t):
            if n not in names:
                names.append(n)
    if path in ARG_ORDER:
        assert sorted(ARG_ORDER[path]) == sorted(names), path
        names = ARG_ORDER[path]
    return names


def cpp_type(path, name):
    if name in INTEGER_PARAMS and name not in TEXT_PARAMS.get(path, set()):
        return "qint64"
    return "const QString &"


def accessor(path, key, value):
    name = RENAMED.get(key, key)
    lit = f'u"{path}"'
    if isinstance(value, list):
        return f"    QStringList {name}() const {{ return m_catalog->list({lit}); }}"
    params = params_of(path, value)
    if is_plural(value):
        args = ", ".join(f"{cpp_type(path, p)}{'' if cpp_type(path, p).endswith('&') else ' '}{p}" for p in params)
        named = ", ".join(f'{{u"{p}", {p}}}' for p in params)
        return (f"    QString {name}({args}) const\n    {{\n"
                f"        return m_catalog->plural({lit}, n, {{{named}}});\n    }}")
    if params:
        args = ", ".join(f"{cpp_type(path, p)}{'' if cpp_type(path, p).endswith('&') else ' '}{p}" for p in params)
        named = ", ".join(f'{{u"{p}", {p}}}' for p in params)
        return (f"    QString {name}({args}) const\n    {{\n"
                f"        return m_catalog->format({lit}, {{{named}}});\n    }}")
    return f"    QString {name}() const {{ return m_catalog->text({lit}); }}"


def main():
    en = json.loads(SOURCE.read_text(encoding="utf-8"), object_pairs_hook=OrderedDict)
    classes = []
    paths = []

    def emit_section(path, node):
        members, slots = [], []
        for key, value in node.items():
            sub = f"{path}.{key}"
            if isinstance(value, dict) and not is_plural(value):
                emit_section(sub, value)
                cls = class_name(sub)
                members.append(f"    const {cls} &{key}() const {{ return nested(m_{key}); }}")
                slots.append(f"    mutable std::unique_ptr<{cls}> m_{key};")
            else:
                paths.append(sub)
                members.append(accessor(sub, key, value))
        cls = class_name(path)
        body = [f"class {cls} : public TextSection", "{", "public:",
                "    using TextSection::TextSection;", ""] + members
        if slots:
            body += ["", "private:"] + slots
        body.append("};")
        classes.append("\n".join(body))

    root_members, root_slots = [], []
    for key, value in en.items():
        if isinstance(value, dict) and not is_plural(value):
            emit_section(key, value)
            cls = class_name(key)
            root_members.append(f"    const {cls} &{key}() const {{ return section(m_{key}); }}")
            root_slots.append(f"    mutable std::unique_ptr<{cls}> m_{key};")
        else:
            paths.append(key)
            root_members.append(accessor(key, key, value).replace("m_catalog->", ""))

    out = [
        "// Generated by scripts/i18n-generate-sections.py from assets/i18n/en.json; do not edit.",
        "#pragma once",
        "",
        '#include "i18n/textlookup.h"',
        "",
        "#include <array>",
        "#include <memory>",
        "",
        "namespace parcelo {",
        "",
        "// A section of the catalogue: created on first read and kept by its owner.",
        "class TextSection",
        "{",
        "public:",
        "    explicit TextSection(const TextLookup *catalog) : m_catalog(catalog) {}",
        "    TextSection(const TextSection &) = delete;",
        "    TextSection &operator=(const TextSection &) = delete;",
        "",
        "protected:",
        "    template <typename S>",
        "    const S &nested(std::unique_ptr<S> &slot) const",
        "    {",
        "        if (!slot)",
        "            slot = std::make_unique<S>(m_catalog);",
        "        return *slot;",
        "    }",
        "",
        "    const TextLookup *m_catalog;",
        "};",
        "",
    ]
    out += [c + "\n" for c in classes]
    out += [
        "// The typed accessors of every catalogue: root keys and the first-level sections.",
        "class TextCatalogSections : public TextLookup",
        "{",
        "public:",
        "    using TextLookup::TextLookup;",
        "",
    ] + root_members + [
        "",
        "private:",
        "    template <typename S>",
        "    const S &section(std::unique_ptr<S> &slot) const",
        "    {",
        "        if (!slot)",
        "            slot = std::make_unique<S>(this);",
        "        return *slot;",
        "    }",
        "",
    ] + root_slots + [
        "};",
        "",
        "// Every key path that has an accessor above, in catalogue order.",
        f"inline constexpr std::array<const char *, {len(paths)}> kTextKeyPaths{{",
    ] + [f'    "{p}",' for p in paths] + [
        "};",
        "",
        "} // namespace parcelo",
        "",
    ]
    text = formatted("\n".join(out))
    if "--check" in sys.argv:
        sys.exit(0 if TARGET.exists() and TARGET.read_text(encoding="utf-8") == text else 1)
    TARGET.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
