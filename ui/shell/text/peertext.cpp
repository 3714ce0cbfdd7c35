#include "ui/shell/text/peertext.h"

namespace parcelo {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

// The controls that open or close a scope of direction: LRE, RLE, PDF, LRO, RLO and LRI,
// RLI, FSI, PDI. One of them inside the isolate could close it early or leave a scope open
// past it. The marks (LRM, RLM, ALM) have no scope and stay.
bool isDirectionScopeControl(char16_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString isolatePeerText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(QChar(kFirstStrongIsolate));
    for (const QChar c : text) {
        if (!isDirectionScopeControl(c.unicode()))
            out.append(c);
    }
    out.append(QChar(kPopDirectionalIsolate));
    return out;
}

QString joinPeerTexts(const QStringList &texts, const QString &separator)
{
    QStringList isolated;
    isolated.reserve(texts.size());
    for (const QString &text : texts)
        isolated.append(isolatePeerText(text));
    return isolated.join(separator);
}

bool hasCombiningMarks(const QString &text)
{
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        char32_t code = it->unicode();
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate()) {
            code = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        if (QChar::isMark(code))
            return true;
    }
    return false;
}

} // namespace parcelo
