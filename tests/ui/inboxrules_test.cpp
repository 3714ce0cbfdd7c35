// The Inbox's rules: subtitles, sender chips, the remembered filter, grid columns, what a
// desktop would run instead of show, and safe copies.
#include "transfer/receive/filesystemerror.h"
#include "ui/screens/inbox/inboxrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// An entry of 1572864 bytes, which is 1.5 * 1048576 and reads as 1.5 MB. The time is set as local
// and stored as UTC, so a subtitle that turns it back to local time shows 15:48 in whatever time
// zone the test runs.
HistoryEntry entry(
    const QString &id, std::optional<QString> fp, std::optional<QString> alias, bool unread = true)
{
    return HistoryEntry {id, id + QStringLiteral(".txt"), FileType::text, 1572864,
        QDateTime(QDate(2026, 12, 14), QTime(15, 48), Qt::LocalTime).toUTC(), std::move(fp),
        std::move(alias), unread};
}

// The id and the fingerprint are the same string, so a history entry with that fingerprint belongs
// to this device. When an edited alias is given, it is the name the chips are expected to show.
FavoriteDevice paired(const QString &fp, const QString &alias,
    std::optional<QString> edited = std::nullopt, DeviceType type = DeviceType::linux)
{
    FavoriteDevice device;
    device.id = fp;
    device.fingerprint = fp;
    device.alias = alias;
    device.editedAlias = std::move(edited);
    device.deviceType = type;
    return device;
}

// Folds each chip into "name:unread", such as "Laptop:1", so that one comparison checks the names,
// the counts and the order together.
QStringList aliases(const QList<InboxSender> &senders)
{
    QStringList out;
    for (const InboxSender &s : senders)
        out << s.alias + u':' + QString::number(s.unreadCount);
    return out;
}

TEST(InboxRules, SubtitleNamesTheSenderSizeDateAndTime)
{
    // The entry has no alias of its own: the name in the subtitle comes from the separate
    // argument. Without one, the name and the bullet after it both go. The name stands between the
    // marks U+2068 and U+2069, which isolate its direction, so a right-to-left name cannot reorder
    // the size and date behind it.
    const HistoryEntry e = entry(QStringLiteral("a"), QStringLiteral("fp"), std::nullopt);
    const struct
    {
        const char *locale;
        std::optional<QString> sender;
        QString expected;
    } cases[] = {
        {"en", QStringLiteral("Office Mac"),
            QStringLiteral("\u2068Office Mac\u2069 • 1.5 MB • 12/14/2026 3:48 PM")},
        {"en", std::nullopt, QStringLiteral("1.5 MB • 12/14/2026 3:48 PM")},
        {"de", std::nullopt, QStringLiteral("1.5 MB • 14.12.2026 15:48")},
        {"ja", QStringLiteral("ノート"),
            QStringLiteral("\u2068ノート\u2069 • 1.5 MB • 2026/12/14 15:48")},
    };
    for (const auto &c : cases) {
        QString got = inboxEntrySubtitle(e, c.sender, QLocale(QString::fromLatin1(c.locale)));
        got.replace(QChar(0x202F), u' '); // newer locale data puts a narrow space before PM
        EXPECT_EQ(got, c.expected) << c.locale;
    }
}

// Entries are grouped by fingerprint, newest first. In "one sender" two entries of fa make one
// chip: it takes the name of the first, Laptop, and counts 1 because the second is already read.
// Paired devices keep the order of the paired list, whatever the order of their entries.
TEST(InboxRules, SenderChipsCountUnreadAndPutPairedDevicesFirst)
{
    const QString a = QStringLiteral("fa"), b = QStringLiteral("fb"), c = QStringLiteral("fc");
    const struct
    {
        const char *name;
        QList<HistoryEntry> history;
        QList<FavoriteDevice> paired;
        QStringList expected;
    } cases[] = {
        {"empty", {}, {}, {}},
        {"one sender",
            {entry("1", a, QStringLiteral("Laptop")),
                entry("2", a, QStringLiteral("Old name"), false)},
            {}, {"Laptop:1"}},
        {"paired A, B, then unpaired C whose entry is newest",
            {entry("1", c, QStringLiteral("C")), entry("2", b, QStringLiteral("b-alias")),
                entry("3", a, QStringLiteral("a-alias"))},
            {paired(a, QStringLiteral("A")), paired(b, QStringLiteral("B"), QStringLiteral("Bee"))},
            {"A:1", "Bee:1", "C:1"}},
        {"no alias and not paired", {entry("1", a, std::nullopt)}, {}, {"Unknown:1"}},
        {"entries without a sender come last",
            {entry("1", std::nullopt, std::nullopt), entry("2", a, QStringLiteral("A")),
                entry("3", std::nullopt, std::nullopt, false)},
            {}, {"A:1", "This Device:1"}},
    };
    for (const auto &t : cases) {
        // The third argument is the name for entries that have no fingerprint. In the last case
        // two of them, one read, become the single chip "This Device:1", at the end although one
        // of them is the newest entry.
        const QList<InboxSender> senders
            = inboxSenders(t.history, t.paired, QStringLiteral("This Device"), DeviceType::linux);
        EXPECT_EQ(aliases(senders), t.expected) << t.name;
    }
    // The kind of a chip comes from the paired record: it is android here although linux is passed
    // in. For the same entry without a pairing it stays empty, and the linux argument is not used
    // to fill it.
    const QList<InboxSender> withPaired = inboxSenders({entry("1", a, std::nullopt)},
        {paired(a, QStringLiteral("A"), std::nullopt, DeviceType::android)}, QString(),
        DeviceType::linux);
    EXPECT_EQ(withPaired.first().deviceType, DeviceType::android);
    const QList<InboxSender> unpaired
        = inboxSenders({entry("1", a, std::nullopt)}, {}, QString(), DeviceType::linux);
    EXPECT_EQ(unpaired.first().deviceType, std::nullopt) << "no icon for an unpaired sender";
}

// A name gets an addition only when another chip shares it, and no more than is needed to tell
// them apart: the kind for paired devices, the kind and address when the kinds are equal too, and
// the start of the fingerprint for unpaired ones.
TEST(InboxRules, ChipsOfOneNameReadDifferently)
{
    // The words in the brackets are handed in by the caller, so the expected "(Linux)" and
    // "(Windows)" come from this list.
    const QStringList types {QStringLiteral("Android"), QStringLiteral("iOS"),
        QStringLiteral("Mac"), QStringLiteral("Windows"), QStringLiteral("Linux"),
        QStringLiteral("Unknown"), QStringLiteral("This Device")};
    const QString kitchen = QStringLiteral("Kitchen PC");
    // Ten characters each, of which the first eight are shown: aaaaaaaa11 becomes "(aaaaaaaa)".
    const QString a = QStringLiteral("aaaaaaaa11"), b = QStringLiteral("bbbbbbbb22");
    FavoriteDevice pa = paired(a, kitchen), pb = paired(b, kitchen);
    // A sender has no address of its own. It is read from the paired record with the same
    // fingerprint, so the cases that expect one pass pa and pb along.
    pa.ip = QStringLiteral("10.0.0.2");
    pb.ip = QStringLiteral("10.0.0.3");
    const auto sender = [](const QString &fp, const QString &alias,
                            std::optional<DeviceType> type = std::nullopt) {
        return InboxSender {fp, alias, type, 0};
    };
    // Shortening a long name is not this function's work: 33 characters come back whole.
    const QString longName = QString(33, u'x');
    // One addition can be enough for two chips. Next to "Kitchen PC (Linux)" the unpaired namesake
    // keeps its bare name, since the two already read differently.
    const struct
    {
        const char *name;
        QList<InboxSender> senders;
        QList<FavoriteDevice> paired;
        QStringList expected;
    } cases[] = {
        {"names of their own, whole", {sender(a, kitchen), sender(b, longName)}, {},
            {kitchen, longName}},
        {"unpaired namesakes: the fingerprints", {sender(a, kitchen), sender(b, kitchen)}, {},
            {"Kitchen PC (aaaaaaaa)", "Kitchen PC (bbbbbbbb)"}},
        {"paired namesakes of two kinds: the kinds",
            {sender(a, kitchen, DeviceType::linux), sender(b, kitchen, DeviceType::windows)},
            {pa, pb}, {"Kitchen PC (Linux)", "Kitchen PC (Windows)"}},
        {"paired namesakes of one kind: the addresses",
            {sender(a, kitchen, DeviceType::linux), sender(b, kitchen, DeviceType::linux)},
            {pa, pb}, {"Kitchen PC (Linux, 10.0.0.2)", "Kitchen PC (Linux, 10.0.0.3)"}},
        {"a paired and an unpaired namesake",
            {sender(a, kitchen, DeviceType::linux), sender(b, kitchen)}, {pa},
            {"Kitchen PC (Linux)", kitchen}},
        {"entries without a sender and a sender called like them",
            {sender(a, QStringLiteral("This Device")),
                {std::nullopt, QStringLiteral("This Device"), DeviceType::linux, 0}},
            {}, {"This Device", "This Device (Linux)"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(inboxSenderNames(c.senders, c.paired, types), c.expected) << c.name;
}

// The fingerprint decides, not the remembered position, and -1 stands for all senders. After B
// moves to the front, index 1 would point at A, yet fb is found at 0. When B is gone, index 1
// holds C, but the choice falls back to -1 and does not pass to C.
TEST(InboxRules, TheRememberedSenderFollowsItsFingerprint)
{
    const QList<InboxSender> two {{QStringLiteral("fa"), QStringLiteral("A"), {}, 0},
        {QStringLiteral("fb"), QStringLiteral("B"), {}, 0}};
    // With a single sender there is nothing to filter, so it is selected even though nothing was
    // remembered.
    const QList<InboxSender> one {{QStringLiteral("fb"), QStringLiteral("B"), {}, 0}};
    const struct
    {
        const char *name;
        QList<InboxSender> senders;
        int index;
        std::optional<QString> fp;
        int selected;
        // Whether the remembered sender can be dropped. It is false just where fb is still in the
        // list, and true also when there was nothing to remember.
        bool forget;
    } cases[] = {
        {"all", two, -1, std::nullopt, -1, true},
        {"B moved to the front", {two.at(1), two.at(0)}, 1, QStringLiteral("fb"), 0, false},
        {"B gone", {two.at(0), {QStringLiteral("fc"), QStringLiteral("C"), {}, 0}}, 1,
            QStringLiteral("fb"), -1, true},
        {"a single sender is chosen", one, -1, std::nullopt, 0, true},
        {"no sender", {}, -1, std::nullopt, -1, true},
    };
    for (const auto &c : cases) {
        const SenderChoice choice = resolveSender(c.senders, c.index, c.fp);
        EXPECT_EQ(choice.selected, c.selected) << c.name;
        EXPECT_EQ(choice.forget, c.forget) << c.name;
    }
}

// The count does not simply follow the width down: 500 and 300 px both give two columns, so the
// narrow window still shows a grid.
TEST(InboxRules, GridColumns)
{
    for (const auto &[width, columns] : {std::pair {700, 3}, {500, 2}, {300, 2}, {1200, 5}})
        EXPECT_EQ(inboxGridColumns(width), columns) << width;
}

// Either the name or the content is enough to make a file a program. A harmless ending does not
// excuse a script inside, and an empty file is still a program if it is called LAUNCHER.Desktop,
// whatever the case of the letters.
TEST(InboxRules, ProgramsAreShownNotRun)
{
    QTemporaryDir dir;
    // The file is closed when f goes out of scope, so its bytes are on disk before the path is
    // judged. WriteOnly empties an existing file, which lets two cases use notes.txt one after the
    // other.
    const auto make = [&](const QString &name, const QByteArray &content) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    };
    const struct
    {
        QString name;
        // Content with zero bytes needs its length spelled out, or it would end at the first zero.
        // The ELF literal is split in two because its E would otherwise be read as part of the hex
        // number before it.
        QByteArray content;
        bool program;
    } cases[] = {
        {QStringLiteral("launcher.desktop"), "[Desktop Entry]\nExec=rm -rf ~\n", true},
        {QStringLiteral("LAUNCHER.Desktop"), "", true},
        {QStringLiteral("notes.txt"), "#!/bin/sh\nrm -rf ~\n", true}, // a script by content
        {QStringLiteral("photo.jpg"),
            QByteArray("\x7f"
                       "ELF\x02\x01",
                6),
            true},
        {QStringLiteral("tool.AppImage"), "whatever", true},
        // Endings a peer hides, as the receiver stores them.
        {QStringLiteral("evil.desktop "), "[Desktop Entry]\nExec=rm -rf ~\n", true},
        {QStringLiteral("evil.desktop. "), "", true},
        {QStringLiteral("evil.desktop\u200b"), "", true},
        {QStringLiteral("run.sh"), "rm -rf ~\n", true}, // a script by its name alone
        {QStringLiteral("bom.txt"), "\xef\xbb\xbf#!/bin/sh\nrm -rf ~\n", true},
        {QStringLiteral("tool.py"), "import os\n", true},
        {QStringLiteral("setup.exe"), "MZ", true},
        {QStringLiteral("installer"), QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8), true},
        {QStringLiteral("app.deb"), "!<arch>\ndebian-binary   ", true},
        {QStringLiteral("readme.txt"), "# heading\n", false},
        {QStringLiteral("notes.txt"), "hello\n", false},
        {QStringLiteral("report.pdf"), "%PDF-1.4\n", false},
        {QStringLiteral("photo.png"), "\x89PNG\r\n\x1a\n", false},
        {QStringLiteral("empty.bin"), "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(opensAsProgram(make(c.name, c.content)), c.program) << c.name.toStdString();
    // A file that cannot be read gives false and no exception.
    EXPECT_FALSE(opensAsProgram(dir.filePath(QStringLiteral("missing.txt"))));
}

// The steps build on each other: the target written in the second part is the one that the failing
// copies of the third part must leave as it is.
TEST(InboxRules, ACopyIsAllOrNothingAndNeverHarmsItsSource)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("payload");
        // The source is made executable so that the later check on the target means something: a
        // copy that took over the permissions would fail it.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    const auto read = [](const QString &path) {
        QFile f(path);
        // A file that cannot be opened reads as "<missing>", which keeps it apart from one that
        // exists but is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };

    // Onto itself, also through another spelling of the path: nothing changes.
    copyFileSafely(source, source);
    // The two paths differ as strings and name one file, so comparing the strings is not enough. A
    // copy that first emptied its target would lose the payload here.
    copyFileSafely(source, dir.path() + QStringLiteral("/./a.txt"));
    EXPECT_EQ(read(source), "payload");

    // A copy replaces what is there and is never a program.
    const QString target = dir.filePath(QStringLiteral("out/b.txt"));
    // The folder has to be made first, since a copy into a folder that does not exist fails, as
    // the check further down shows.
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    // Leaves an empty file at the target, so the copy has to replace something.
    QFile(target).open(QIODevice::WriteOnly);
    copyFileSafely(source, target);
    EXPECT_EQ(read(target), "payload");
    EXPECT_FALSE(
        QFileInfo(target).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));

    // A failed copy leaves neither a half file nor a temporary one.
    EXPECT_THROW(copyFileSafely(source, dir.filePath(QStringLiteral("no/such/folder/c.txt"))),
        FileSystemError);
    EXPECT_THROW(copyFileSafely(dir.filePath(QStringLiteral("gone.txt")), target), FileSystemError);
    EXPECT_EQ(read(target), "payload");
    // Hidden files are listed too, because a leftover temporary file could have a name that starts
    // with a dot.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
        QStringList {"b.txt"});
}

// The last argument decides what happens when the name is taken: false moves on to a free name, so
// a.txt becomes a-2.txt, and true gives the taken name back to be overwritten.
TEST(InboxRules, SaveTargetsMakeSubfoldersAndNumberClashes)
{
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("a.txt"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(saveTargetInFolder(dir.path(), QStringLiteral("a.txt"), false),
        dir.filePath(QStringLiteral("a-2.txt")));
    EXPECT_EQ(saveTargetInFolder(dir.path(), QStringLiteral("a.txt"), true),
        dir.filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(saveTargetInFolder(dir.path(), QStringLiteral("photos/b.jpg"), true),
        dir.filePath(QStringLiteral("photos/b.jpg")));
    // The folder exists although nothing was saved yet. Working out the target makes it, which the
    // copy that follows needs.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("photos"))).isDir());
    // A stored name cannot climb out of the chosen folder.
    EXPECT_EQ(saveTargetInFolder(dir.path(), QStringLiteral("../../x.txt"), true),
        dir.filePath(QStringLiteral("x.txt")));
}

} // namespace
