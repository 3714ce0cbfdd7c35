#pragma once

#include "core/records/crossfile.h"
#include "core/state/statenotifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>

namespace parcelo {

using CrossFileList = std::shared_ptr<const QList<CrossFile>>;

// The files chosen for sending. Never holds one path twice (a file without a path counts
// as the path ""), and every selected file has a name no other one has: a clashing name
// gets the first free number ("a.txt", "a-2.txt", ...). Not stored.
class SelectedFilesService : public StateNotifier<CrossFileList>
{
public:
    SelectedFilesService();

    QList<CrossFile> files() const { return *state(); }

    // Converts each item in order, then appends the new ones in one change. A failing
    // conversion fails the whole action and changes nothing. Names and paths are taken
    // from the selection at the start; the result builds on the selection at the end.
    template <typename Item>
    QCoro::Task<> addFiles(QList<Item> items, std::function<QCoro::Task<CrossFile>(Item)> convert)
    {
        const QList<CrossFile> before = *state();
        QList<CrossFile> converted;
        converted.reserve(items.size());
        for (Item &item : items)
            converted.append(co_await convert(std::move(item)));
        appendConverted(before, converted);
    }

    void removeFile(qsizetype index);
    void clearFiles();

private:
    void appendConverted(const QList<CrossFile> &before, const QList<CrossFile> &converted);
};

} // namespace parcelo
