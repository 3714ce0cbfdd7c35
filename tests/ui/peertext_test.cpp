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
#include <vector>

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

// Our sentences, titles and rows that hold a peer's name, each with our words around it:
// what every test of names in our texts goes through.
struct OurSentences
{
    OurSentences()
    {
        entry.fileSize = 1572864;
        entry.timestamp = QDateTime(QDate(2026, 12, 14), QTime(15, 48));
        rest = inboxEntrySubtitle(entry, std::nullopt, QLocale(QStringLiteral("en")));
    }

    std::vector<std::pair<const char *, std::function<Composed(const QString &)>>> all() const
    {
        return {
            {"files received",
                [this](const QString &name) {
                    return Composed {
                        filesReceivedText(name, 1, *catalog), {}, u": Uploaded 1 file"_s};
                }},
            {"upload started",
                [this](const QString &name) {
                    return Composed {uploadStartedText(name, *catalog), {}, u": Upload started"_s};
                }},
            {"paired",
                [this](const QString &name) {
                    const TransferNotice n {TransferNoticeKind::paired, name};
                    return Composed {noticeText(n, *catalog), u"Paired with "_s, {}};
                }},
            {"pairing failed",
                [this](const QString &name) {
                    const TransferNotice n {TransferNoticeKind::pairingFailedStatus, name, 409};
                    return Composed {
                        noticeText(n, *catalog), {}, u": Pairing failed with error #409"_s};
                }},
            {"device error",
                [this](const QString &name) {
                    const TransferNotice n {TransferNoticeKind::deviceError, ordinary, 0, name};
                    return Composed {noticeText(n, *catalog), {}, {}};
                }},
            {"request error",
                [this](const QString &name) {
                    const TransferNotice n {TransferNoticeKind::requestError, ordinary, 0, name};
                    return Composed {noticeText(n, *catalog), {}, {}};
                }},
            {"locked",
                [this](const QString &name) {
                    return Composed {passwordPromptText(name, true, *catalog), {}, u" is locked"_s};
                }},
            {"pair with",
                [this](const QString &name) {
                    return Composed {
                        pairingConfirmTexts(name, *catalog).title, u"Pair with "_s, u"?"_s};
                }},
            {"inbox row",
                [this](const QString &name) {
                    return Composed {inboxEntrySubtitle(entry, name, QLocale(QStringLiteral("en"))),
                        {}, u" • "_s + rest};
                }},
        };
    }

    CatalogueParts parts;
    TextCatalogPtr catalog = TextCatalog::buildSync(parts, AppLocale::en);
    HistoryEntry entry;
    QString rest;
    QString ordinary = u"Kitchen PC"_s;
};

TEST(PeerText, NamesNeverReorderOurSentences)
{
    const OurSentences sentences;
    const std::pair<const char *, QString> names[] = {
        {"plain", u"Box"_s},
        {"right-to-left override", u"\u202Eevil"_s},
        {"isolate closed early", u"ev\u2069\u202Eil"_s},
        {"Hebrew", u"\u05E9\u05DC\u05D5\u05DD"_s},
        {"Hebrew and a number", u"\u05E9\u05DC\u05D5\u05DD 2"_s},
    };
    for (const auto &[composer, compose] : sentences.all()) {
        for (const auto &[kind, name] : names)
            expectOursInOrder(compose(name), std::string(composer) + ", " + kind);
    }
}

// Our sentences and rows with a name of a hostile peer: ten thousand characters over many
// lines, with every kind of line and paragraph break.
TEST(PeerText, HostileNamesLeaveOurWordsInSight)
{
    const OurSentences sentences;
    const QString &ordinary = sentences.ordinary;

    QString hostile = u"Evil\n[TCP] Received /PAIR from 10.0.0.9\r\n"_s;
    for (const char16_t separator :
        {u'\n', u'\r', u'\v', u'\f', char16_t(0x85), char16_t(0x2028), char16_t(0x2029)}) {
        hostile += QString(1430, u'x') + QChar(separator);
    }
    hostile += u"end"_s;
    ASSERT_GE(hostile.size(), 10000);

    for (const auto &[what, compose] : sentences.all()) {
        SCOPED_TRACE(what);
        const Composed c = compose(hostile);
        EXPECT_TRUE(c.text.startsWith(c.before)) << c.text.left(80).toStdString();
        EXPECT_TRUE(c.text.endsWith(c.after)) << c.text.right(80).toStdString();
        // Our words and at most one bounded name (two isolates) beside them.
        const qsizetype ours = compose(ordinary).text.size() - isolatePeerText(ordinary).size();
        EXPECT_LE(c.text.size(), ours + 2 * (kMaxPeerTextLength + 2));
        for (const QChar ch : c.text) {
            EXPECT_FALSE(ch == u'\n' || ch == u'\r' || ch == u'\v' || ch == u'\f'
                || ch.unicode() == 0x85 || ch.unicode() == 0x2028 || ch.unicode() == 0x2029)
                << "a line break at " << c.text.indexOf(ch);
        }
        EXPECT_FALSE(c.text.contains(u"\n[TCP]"_s));
        // Still the same name: its start and its end.
        EXPECT_TRUE(c.text.contains(u"Evil [TCP] Received"_s)) << c.text.toStdString();
        EXPECT_TRUE(c.text.contains(u"xx end"_s)) << c.text.toStdString();
    }
}

} // namespace

TEST(PeerText, LongTextsKeepTheirStartAndEnd)
{
    const QString manyMarks = u"a"_s + QString(20, QChar(0x0301));
    const struct
    {
        const char *what;
        QString text;
        qsizetype maxLength;
        QString elided;
    } cases[] = {
        {"short", u"Box"_s, 10, u"Box"_s},
        {"just fits", u"abcdefghij"_s, 10, u"abcdefghij"_s},
        {"two thirds before, a third after", u"abcdefghijklmnop"_s, 10, u"abcdef\u2026nop"_s},
        {"a letter and its accent stay whole", u"abcdee\u0301fghijk"_s, 10, u"abcde\u2026ijk"_s},
        {"a character beyond the basic plane stays whole", u"abcde\U0001F600fghijk"_s, 10,
            u"abcde\u2026ijk"_s},
        {"the end starts on a whole character", u"abcdefghije\u0301kl"_s, 10, u"abcdef\u2026kl"_s},
        {"one letter under a stack of marks", manyMarks, 10,
            manyMarks.left(6) + u"\u2026"_s + manyMarks.right(3)},
        {"no room", u"abc"_s, 0, QString()},
        {"the default bound", QString(kMaxPeerTextLength, u'n'), kMaxPeerTextLength,
            QString(kMaxPeerTextLength, u'n')},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(elidePeerText(c.text, c.maxLength), c.elided) << c.what;
        EXPECT_LE(elidePeerText(c.text, c.maxLength).size(), c.maxLength) << c.what;
    }
    EXPECT_EQ(elidePeerText(QString(10000, u'n')).size(), kMaxPeerTextLength);
}

// On a row or a tile a peer text is one line: every break and control is a space, the rest
// is left as it is.
TEST(PeerText, BreaksAndControlsShowAsSpaces)
{
    const std::pair<QString, QString> cases[] = {
        {u"photo.jpg"_s, u"photo.jpg"_s},
        {u"line\nfeed"_s, u"line feed"_s},
        {u"return\r\nfeed"_s, u"return  feed"_s},
        {u"tab\tvt\vff\f"_s, u"tab vt ff "_s},
        {u"nel\u0085"_s, u"nel "_s},
        {u"line\u2028para\u2029graph"_s, u"line para graph"_s},
        {u"esc\x1b[31m del\x7f"_s, u"esc [31m del "_s},
        {u"file\x1cgroup\x1d"_s, u"file group "_s},
        {u"\u05E9\u05DC\u05D5\u05DD \u202Eevil caf\u00e9"_s,
            u"\u05E9\u05DC\u05D5\u05DD \u202Eevil caf\u00e9"_s},
    };
    for (const auto &[text, shown] : cases) {
        EXPECT_EQ(peerTextOnOneLine(text), shown) << text.toStdString();
        EXPECT_EQ(
            isolatePeerText(text), u"\u2068"_s + QString(shown).remove(QChar(0x202E)) + u"\u2069"_s)
            << text.toStdString();
    }
}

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
