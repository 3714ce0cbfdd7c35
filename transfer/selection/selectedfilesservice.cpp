/*
 * Keeps the selection as an immutable list that is replaced whole: each change builds a new list
 * and passes it to setState, so a holder of the old one sees no change.
 */
#include "transfer/selection/selectedfilesservice.h"

#include "transfer/receive/receivepaths.h"

namespace parcelo {

// An empty list, not a null pointer, since files() and the other methods dereference state()
// directly.
SelectedFilesService::SelectedFilesService()
    : StateNotifier<CrossFileList>(std::make_shared<const QList<CrossFile>>())
{
}

void SelectedFilesService::appendConverted(
    const QList<CrossFile> &before, const QList<CrossFile> &converted)
{
    QSet<QString> names, paths;
    for (const CrossFile &file : before) {
        names.insert(file.name);
        paths.insert(file.path.value_or(QString()));
    }
    // Straight into the next list, sized once: a large folder is tens of thousands of files.
    auto next = std::make_shared<QList<CrossFile>>();
    next->reserve(before.size() + converted.size());
    next->append(*state());
    for (const CrossFile &file : converted) {
        const QString key = file.path.value_or(QString());
        if (paths.contains(key))
            continue;
        QString name = file.name;
        // The number is put on the original name each time: with "a.txt" and "a-2.txt" taken, the
        // next try is "a-3.txt", not "a-2-3.txt".
        for (int n = 2; names.contains(name); ++n)
            name = numberedFileName(file.name, n);
        CrossFile unique = file;
        unique.name = name;
        // Recorded so that later files of the same batch are checked against this one too.
        names.insert(name);
        paths.insert(key);
        next->append(std::move(unique));
    }
    setState(std::move(next));
}

void SelectedFilesService::removeFile(qsizetype index)
{
    if (index < 0 || index >= state()->size())
        return;
    auto next = std::make_shared<QList<CrossFile>>(*state());
    next->removeAt(index);
    setState(std::move(next));
}

void SelectedFilesService::clearFiles()
{
    setState(std::make_shared<const QList<CrossFile>>());
}

} // namespace parcelo
