// A peer's name inside our sentences and rows, laid out as the screens lay out a line of
// text: whatever direction controls or right-to-left letters a peer puts in its name, our
// words keep their order, stay on their side of the name, and our sentence keeps its
// direction.
#include "core/records/historyentry.h"
#include "i18n/textcatalog.h"
#include "ui/adapters/noticetexts.h"
#include "ui/screens/inbox/inboxrules.h"
#include "ui/shell/text/peertext.h"

#include <QLocale>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace Qt::StringLiterals;

namespace {

// Cursor positions along one laid-out line. Only positions inside a run are compared: at
// the edge between two runs the cursor position depends on the run it is counted to.
struct Line
{
    explicit Line(const QString &text)
        : layout(text)
    {
        layout.beginLayout();
        line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
    }
    qreal x(qsizetype position) const { return line.cursorToX(int(position)); }

    QTextLayout layout;
    QTextLine line;
};

struct Composed
{
    QString text;
    QString before; // our words in front of the name
    QString after; // our words behind it
};

void expectOursInOrder(const Composed &c, const std::string &what)
{
    SCOPED_TRACE(what);
    const QString &text = c.text;
    ASSERT_TRUE(text.startsWith(c.before) && text.endsWith(c.after));
    const qsizetype nameStart = c.before.size();
    const qsizetype nameEnd = text.size() - c.after.size();
    EXPECT_FALSE(text.isRightToLeft()) << "our sentence reads left to right";
    const Line line(text);
    // Our words read left to right.
    for (qsizetype i = 1; i + 1 < c.before.size(); ++i)
        EXPECT_LT(line.x(i), line.x(i + 1)) << "before, at " << i;
    for (qsizetype i = nameEnd + 1; i + 1 < text.size(); ++i)
        EXPECT_LT(line.x(i), line.x(i + 1)) << "after, at " << i;
    // The name stays between them, whatever its own direction inside.
    for (qsizetype i = nameStart + 1; i < nameEnd; ++i) {
        if (!c.before.isEmpty())
            EXPECT_GT(line.x(i), line.x(c.before.size() - 1)) << "name, at " << i;
        if (!c.after.isEmpty())
            EXPECT_LT(line.x(i), line.x(nameEnd + 1)) << "name, at " << i;
    }
}

TEST(PeerText, NamesNeverReorderOurSentences)
{
    CatalogueParts parts;
    const auto texts = TextCatalog::buildSync(parts, AppLocale::en);
    HistoryEntry entry;
    entry.fileSize = 1572864;
    entry.timestamp = QDateTime(QDate(2026, 12, 14), QTime(15, 48));
    const QString rest = inboxEntrySubtitle(entry, std::nullopt, QLocale(QStringLiteral("en")));

    const std::pair<const char *, std::function<Composed(const QString &)>> composers[] = {
        {"files received",
            [&](const QString &name) {
                return Composed {filesReceivedText(name, 9, *texts), {}, u": Uploaded 9 files"_s};
            }},
        {"pairing failed",
            [&](const QString &name) {
                const TransferNotice n {TransferNoticeKind::pairingFailedStatus, name, 409};
                return Composed {noticeText(n, *texts), {}, u": Pairing failed with error #409"_s};
            }},
        {"locked",
            [&](const QString &name) {
                return Composed {passwordPromptText(name, true, *texts), {}, u" is locked"_s};
            }},
        {"pair with",
            [&](const QString &name) {
                return Composed {pairingConfirmTexts(name, *texts).title, u"Pair with "_s, u"?"_s};
            }},
        {"inbox row",
            [&](const QString &name) {
                return Composed {inboxEntrySubtitle(entry, name, QLocale(QStringLiteral("en"))), {},
                    u" • "_s + rest};
            }},
    };
    const std::pair<const char *, QString> names[] = {
        {"plain", u"Box"_s},
        {"right-to-left override", u"\u202Eevil"_s},
        {"isolate closed early", u"ev\u2069\u202Eil"_s},
        {"Hebrew", u"\u05E9\u05DC\u05D5\u05DD"_s},
        {"Hebrew and a number", u"\u05E9\u05DC\u05D5\u05DD 2"_s},
    };
    for (const auto &[composer, compose] : composers) {
        for (const auto &[kind, name] : names)
            expectOursInOrder(compose(name), std::string(composer) + ", " + kind);
    }
}

} // namespace

// Only texts with combining marks (which can stack far beyond the line) are clipped to their
// box; every other name is drawn unclipped, so rows of plain names share their draw calls.
TEST(PeerText, TextsWithCombiningMarksAreClipped)
{
    const std::pair<QString, bool> cases[] = {
        {u"photo.jpg"_s, false},
        {u"caf\u00e9.txt"_s, false}, // precomposed
        {u"cafe\u0301.txt"_s, true}, // decomposed, as some file systems store names
        {u"a"_s + QString(300, QChar(0x0301)), true},
        {u"\u0e0a\u0e37\u0e48\u0e2d"_s, true}, // Thai vowel and tone marks
        {u"\U0001F600 party"_s, false}, // a character beyond the basic plane
        {u"x\U0001D165"_s, true}, // a combining mark beyond the basic plane
        {QString(), false},
    };
    for (const auto &[text, clipped] : cases)
        EXPECT_EQ(hasCombiningMarks(text), clipped) << text.toStdString();
}
