#include "ui/shell/text/peertext.h"

#include "core/util/controlchars.h"

#include <QTextBoundaryFinder>

namespace parcelo {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;
constexpr char16_t kEllipsis = 0x2026;

// The controls that open or close a scope of direction: LRE, RLE, PDF, LRO, RLO and LRI,
// RLI, FSI, PDI. One of them inside the isolate could close it early or leave a scope open
// past it. The marks (LRM, RLM, ALM) have no scope and stay.
bool isDirectionScopeControl(char16_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

bool splitsSurrogatePair(const QString &text, qsizetype position)
{
    return position > 0 && position < text.size() && text.at(position).isLowSurrogate()
        && text.at(position - 1).isHighSurrogate();
}

// Where a text may be cut at or before (or at or after) a position: between two characters
// as drawn (a letter and its marks, an emoji sequence stay whole). A single drawn character
// longer than the room (a letter under a stack of marks) is cut between code points.
qsizetype cutAtOrBefore(const QString &text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0)
        return previous;
    return splitsSurrogatePair(text, position) ? position - 1 : position;
}

qsizetype cutAtOrAfter(const QString &text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    const qsizetype next = finder.toNextBoundary();
    if (next >= 0 && next < text.size())
        return next;
    return splitsSurrogatePair(text, position) ? position + 1 : position;
}

} // namespace

QString peerTextOnOneLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (isLineBreakOrControl(c.unicode()))
            c = u' ';
    }
    return out;
}

QString elidePeerText(const QString &text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    if (maxLength < 1)
        return {};
    // Two thirds of the room for the start, the rest for the end.
    const qsizetype room = maxLength - 1;
    const qsizetype headEnd = cutAtOrBefore(text, room * 2 / 3);
    const qsizetype tailStart = cutAtOrAfter(text, text.size() - (room - room * 2 / 3));
    return text.left(headEnd) + QChar(kEllipsis) + text.mid(tailStart);
}

QString isolatePeerText(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isLineBreakOrControl(c.unicode()))
            kept.append(u' ');
        else if (!isDirectionScopeControl(c.unicode()))
            kept.append(c);
    }
    const QString bounded = elidePeerText(kept);
    QString out;
    out.reserve(bounded.size() + 2);
    out.append(QChar(kFirstStrongIsolate));
    out.append(bounded);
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
