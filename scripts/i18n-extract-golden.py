#!/usr/bin/env python3
"""Extracts every fixed text of the catalogue from the text design documents.

Usage: i18n-extract-golden.py DOC_A DOC_B OUT_DIR

DOC_A holds the English tables, the translation tables and the plural tables; DOC_B
the tables of the later keys. Writes OUT_DIR/golden.json, a list of
{"lang": tag, "key": path, "value": text | list | {category: text}}, and, with
--english, also assets/i18n/en.json in catalogue order. It is meant to run once; the
results are committed and the tests read them.
"""
import json
import re
import sys
from collections import OrderedDict

QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')
KEY = re.compile(r'`TextCatalog::([A-Za-z0-9_.]+)`')

LANGS = ["en", "ar", "cs", "de", "el", "es", "fi", "fr", "id", "it", "ja", "ko", "nl",
         "pl", "pt", "ro", "ru", "sv", "tr", "uk", "zhHans", "zhHant"]
TAG = {l: l for l in LANGS}
TAG["zhHans"] = "zh-Hans"
TAG["zhHant"] = "zh-Hant"

FORMS = {
    "ar": ["zero", "one", "two", "few", "many", "other"],
    "cs": ["one", "few", "other"], "ro": ["one", "few", "other"],
    "pl": ["one", "few", "many", "other"], "ru": ["one", "few", "many", "other"],
    "uk": ["one", "few", "many", "other"],
}


def forms_of(lang):
    return FORMS.get(lang, ["one", "other"])


def unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            nxt = s[i + 1]
            out.append("\n" if nxt == "n" else nxt)
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def quoted(s):
    return [unescape(m) for m in QUOTED.findall(s)]


def cells(line):
    parts = line.strip().strip("|").split("|")
    return [p.strip() for p in parts]


def section(text, title):
    start = text.index("# Part " + title)
    end = text.find("\n# ", start + 5)
    return text[start:end if end != -1 else len(text)]


def parse_forms(cell, lang=None):
    """'one: "a"; other: "b"' or '"x" (every form)' or 'one and other: "x"'."""
    if "(every form)" in cell:
        t = quoted(cell)[0]
        return OrderedDict((f, t) for f in forms_of(lang))
    result = OrderedDict()
    for m in re.finditer(r'((?:zero|one|two|few|many|other)(?: and (?:zero|one|two|few|many|other))*)[: ]\s*"((?:[^"\\]|\\.)*)"', cell):
        for cat in m.group(1).split(" and "):
            result[cat] = unescape(m.group(2))
    return result


class Golden:
    def __init__(self):
        self.entries = OrderedDict()

    def add(self, lang, key, value):
        tag = TAG[lang]
        old = self.entries.get((tag, key))
        if old is not None and old != value:
            raise SystemExit(f"conflict for {tag} {key}: {old!r} vs {value!r}")
        self.entries[(tag, key)] = value

    def dump(self):
        return [{"lang": l, "key": k, "value": v} for (l, k), v in self.entries.items()]


def english(doc_a, golden):
    keys = OrderedDict()  # path -> (kind, value)
    for part in ("4.104", "4.105"):
        for line in section(doc_a, part).splitlines():
            if not line.startswith("| `TextCatalog::"):
                continue
            c = cells(line)
            key = KEY.search(c[0]).group(1)
            kind = c[1]
            if kind == "counted":
                value = parse_forms(c[3])
            elif kind == "list":
                value = quoted(c[3])
            else:
                value = quoted(c[3])[0]
            keys[key] = value
    for line in section(doc_a, "4.106").splitlines():
        m = KEY.search(line)
        if m and line.startswith('| "'):
            keys[m.group(1)] = quoted(cells(line)[2])[0]
    keys["mediaPicker.recents"] = "Recents"
    for k, v in keys.items():
        golden.add("en", k, v)
    return keys


def translations(doc_a, golden, en):
    s = section(doc_a, "4.107")
    lines = s.splitlines()

    def table_after(marker):
        i = next(n for n, l in enumerate(lines) if l.startswith(marker))
        rows = []
        for l in lines[i + 1:]:
            if l.startswith("|"):
                rows.append(cells(l))
            elif rows:
                break
        return rows[2:]

    for row in table_after("*Language names.*"):
        golden.add(row[0], "languageName", quoted(row[1])[0])
    for row in table_after("*Device types.*"):
        golden.add(row[0], "deviceTypes", ["Android", "iOS", "Mac", "Windows", "Linux",
                                           quoted(row[1])[0], quoted(row[2])[0]])
    vocab = ["devices.title", "settings.groups.upload", "pairingRequest.confirm", "password.lockInbox"]
    for row in table_after("*Core vocabulary.*"):
        for key, cell in zip(vocab, row[1:]):
            golden.add(row[0], key, quoted(cell)[0])
    dur = ["duration.hoursMinutesSeconds", "duration.minutesSeconds", "duration.seconds", "duration.milliseconds"]
    for row in table_after("*Duration formats.*"):
        for key, cell in zip(dur, row[1:]):
            golden.add(row[0], key, quoted(cell)[0])
    for row in table_after("*Texts identical to English.*"):
        key = KEY.search(row[0]).group(1)
        for lang in re.findall(r"[a-zA-Z]+", row[2]):
            golden.add(lang, key, en[key])
    for lang in LANGS:
        for key in ("appName", "mediaPicker.gif", "progress.percent"):
            golden.add(lang, key, en[key])

    # Parameter orders and examples written out in the prose.
    golden.add("ja", "progress.receivingFiles", "{total} 個中 {current} 個のファイルを受信中")
    golden.add("ja", "progress.uploadingFiles", "{total} 個中 {current} 個のファイルをアップロード中")
    golden.add("ko", "progress.receivingFiles", "{total}개 중 {current}개 파일 수신 중")
    golden.add("ko", "progress.uploadingFiles", "{total}개 중 {current}개 파일 업로드 중")
    golden.add("ko", "progress.sizeOf", "{total} 중 {current}")
    stats = {
        "de": "Größe: {size}\nZeit: {time}\nGeschwindigkeit: {speed}/s",
        "ar": "الحجم: {size}\nالوقت: {time}\nالسرعة: {speed}/ث",
        "ko": "크기: {size}\n시간: {time}\n속도: {speed}/초",
        "zhHans": "大小: {size}\n时间: {time}\n速度: {speed}/秒",
        "zhHant": "大小：{size}\n時間：{time}\n速度：{speed}/s",
    }
    for lang, text in stats.items():
        golden.add(lang, "uploadSummary.stats", text)
    prose = [
        ("fi", "inbox.emptyTitle", "Aloita Parcelon käyttäminen!"),
        ("tr", "tray.show", "Parcelo'u Göster"),
        ("ru", "tray.show", "Показать Parcelo"),
        ("ja", "tray.show", "Parcelo を表示"),
        ("ar", "tray.show", "عرض Parcelo"),
        ("zhHans", "about.supportedPlatforms", "支持的平台: 安卓、iOS、Mac 和 Windows。"),
        ("de", "network.mdns", "Bonjour-/mDNS-Suche"),
        ("fi", "network.mdns", "Bonjour-/mDNS-etsintä"),
        ("sv", "network.mdns", "Bonjour-/mDNS-upptäckt"),
        ("cs", "errors.pairingFailedCode", "{device}: Párování selhalo s chybou č. {code}"),
        ("fr", "about.version", "Version : {version}"),
        ("el", "networkLog.title", "Καταγραφή Δικτύου & Πληροφορίες"),
        ("id", "networkLog.title", "Log & Info Jaringan"),
        ("pt", "networkLog.title", "Log & Informações de Rede"),
        ("ro", "networkLog.title", "Log rețea & Info"),
        ("tr", "networkLog.title", "Ağ Günlüğü ve Bilgi"),
        ("ar", "mediaPicker.video", "الفيديو"),
        ("cs", "mediaPicker.video", "Video"),
        ("de", "mediaPicker.video", "Video"),
        ("es", "mediaPicker.video", "Vídeo"),
        ("pt", "mediaPicker.video", "Vídeo"),
        ("fr", "mediaPicker.video", "Vidéo"),
        ("zhHans", "networkLog.copyInfo", "复制信息"),
        ("id", "settings.gridView", "Tampilan grid"),
        ("pt", "settings.gridView", "Vista em grade"),
        ("el", "settings.password", "Κωδικός Πρόσβασης"),
        ("ru", "devices.lookUpIpAddress", "Найти по IP-адресу"),
        ("ar", "historyItem.select", "تحديد"),
        ("ar", "upload.title", "رفع"),
        ("cs", "upload.title", "Nahrát"),
        ("ro", "upload.title", "Încarcă"),
        ("uk", "settings.accentColor.custom", "Користувацький"),
        ("ru", "settings.themeMode.system", "Системная"),
    ]
    for lang, key, text in prose:
        golden.add(lang, key, text)


def plurals(doc_a, golden):
    s = section(doc_a, "4.108").splitlines()
    current = None
    for l in s:
        m = KEY.search(l)
        if m and not l.startswith("|") and l.rstrip().endswith(":"):
            current = [k for k in KEY.findall(l)]
            continue
        if not l.startswith("| ") or current is None:
            continue
        c = cells(l)
        lang = c[0]
        if lang not in LANGS:
            continue
        if len(current) == 1:
            golden.add(lang, current[0], parse_forms(c[1], lang))
        else:
            for key, cell in zip(current, c[1:]):
                golden.add(lang, key, parse_forms(cell, lang))


def later_keys(doc_b, golden, en):
    s = section(doc_b, "4.202")
    lines = s.splitlines()

    def plural_table(marker, key):
        i = next(n for n, l in enumerate(lines) if l.startswith(marker))
        rows = []
        for l in lines[i + 1:]:
            if l.startswith("|"):
                rows.append(cells(l))
            elif rows:
                break
        for c in rows[2:]:
            forms = OrderedDict()
            for m in re.finditer(r'(zero|one|two|few|many|other) "((?:[^"\\]|\\.)*)"', c[1]):
                forms[m.group(1)] = unescape(m.group(2)).replace("{count}", "{n}")
            golden.add(c[0], key, forms)

    plural_table('"{count} file • {size}"', "upload.selectionSummary")
    plural_table('"{count} file uploaded successfully"', "uploadSummary.uploadedCount")

    def inline_rows(prefix, key, transform=lambda t: t):
        line = next(l for l in lines if l.startswith("- " + prefix))
        body = line.split(": ", 1)[1] if prefix.endswith(":") else line[len("- " + prefix):]
        for m in re.finditer(r'(ar|cs|de|el|es|fi|fr|id|it|ja|ko|nl|pl|pt|ro|ru|sv|tr|uk|zhHans|zhHant) "((?:[^"\\]|\\.)*)"', body):
            golden.add(m.group(1), key, transform(unescape(m.group(2))))

    inline_rows('"The port is optional. Default: {port}.":', "deviceEdit.portNote")
    inline_rows('"{device}: Pairing failed (invalid response)":', "errors.pairingInvalidResponse")
    inline_rows('"Paired with {device}":', "notices.pairedWith")
    inline_rows('"Saved to {folder}":', "notices.savedTo")
    inline_rows('"{device} is offline":', "errors.deviceOffline")
    inline_rows('"IP[:port] (e.g. 224.0.0.192)":', "network.multicastHint")
    inline_rows('"IP[:port] (e.g. 224.0.0.192)":', "deviceEdit.addressHint",
                lambda t: t.replace("224.0.0.192", "192.168.0.1"))
    inline_rows('"#port (e.g. 41284)":', "network.portHint")

    for lang in LANGS[1:]:
        golden.add(lang, "settings.passwordState.set", "••••••")
        golden.add(lang, "deviceMenu.ip", {"fi": "IP-osoite", "zhHans": "IP 地址"}.get(lang, "IP"))
    os_names = {"ar": "نظام التشغيل", "de": "Betriebssystem", "fi": "Käyttöjärjestelmä", "ko": "운영체제",
                "sv": "Operativsystem", "zhHans": "操作系统", "zhHant": "作業系統", "el": "ΛΣ",
                "ru": "ОС", "uk": "ОС", "pl": "System", "es": "SO", "it": "SO", "pt": "SO"}
    port_names = {"ar": "المنفذ", "el": "Θύρα", "es": "Puerto", "fi": "Portti", "it": "Porta", "pt": "Porta",
                  "ja": "ポート", "ko": "포트", "nl": "Poort", "ru": "Порт", "uk": "Порт", "zhHans": "端口",
                  "zhHant": "連接埠"}
    for lang in LANGS[1:]:
        golden.add(lang, "networkLog.os", os_names.get(lang, "OS"))
        golden.add(lang, "network.port", port_names.get(lang, "Port"))
    golden.add("sv", "common.delete", "Radera")

    s = section(doc_b, "4.203")
    lines = s.splitlines()
    plain = ["common.ok", "inbox.title", "settings.title", "settings.deviceName", "historyItem.open",
             "settings.languageTitle", "networkLog.displays", "historyItem.delete"]
    in_table = False
    for l in lines:
        if l.startswith('| locale | "OK"'):
            in_table = True
            continue
        if in_table:
            if not l.startswith("|"):
                in_table = False
                continue
            c = cells(l)
            if c[0].startswith("---"):
                continue
            for key, cell in zip(plain, c[1:]):
                golden.add(c[0], key, quoted(cell)[0])
    in_table = False
    for l in lines:
        if l.startswith("| locale | text after {device}"):
            in_table = True
            continue
        if in_table:
            if not l.startswith("|"):
                break
            c = cells(l)
            if c[0].startswith("---"):
                continue
            golden.add(c[0], "notices.uploadCanceledBy", "{device}" + quoted(c[1])[0])


def nest(flat, order):
    root = OrderedDict()
    for key in order:
        node = root
        parts = key.split(".")
        for p in parts[:-1]:
            node = node.setdefault(p, OrderedDict())
        node[parts[-1]] = flat[key]
    return root


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    doc_a = open(args[0], encoding="utf-8").read()
    doc_b = open(args[1], encoding="utf-8").read()
    golden = Golden()
    en = english(doc_a, golden)
    translations(doc_a, golden, en)
    plurals(doc_a, golden)
    later_keys(doc_b, golden, en)
    with open(args[2] + "/golden.json", "w", encoding="utf-8") as f:
        json.dump(golden.dump(), f, ensure_ascii=False, indent=1)
        f.write("\n")
    if "--english" in sys.argv:
        roots = ["appName", "deviceTypes", "languageName"]
        order = roots + [k for k in en if k not in roots]
        with open(args[3], "w", encoding="utf-8") as f:
            json.dump(nest(en, order), f, ensure_ascii=False, indent=2)
            f.write("\n")
    print(f"{len(en)} English keys, {len(golden.entries)} fixed entries", file=sys.stderr)


if __name__ == "__main__":
    main()
