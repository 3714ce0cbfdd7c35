/*
 * Presents the selected files, optionally only the first few, as a list model for QML. It holds
 * its own copy of the shown files, taken from the SendController view by reload, which runs on
 * completion, on filesChanged and on a new limit. Rows are served from that copy, so they change
 * only inside a model reset.
 */
#include "ui/screens/send/selectedfilesmodel.h"

#include "core/state/statechangesignal.h"
#include "transfer/selection/selectedfilesservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/send/sendrules.h"
#include "ui/shell/text/displaytext.h"
#include "ui/shell/text/texts.h"

namespace parcelo {

SelectedFilesModel::SelectedFilesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The controller is looked up here, not in the constructor. Until then m_view is unset and
// setLimit only stores its value.
void SelectedFilesModel::componentComplete()
{
    m_view = &UiContext::of(this).facade<SendController>();
    connect(m_view, &SendController::filesChanged, this, &SelectedFilesModel::reload);
    reload();
}

void SelectedFilesModel::setLimit(int limit)
{
    if (limit == m_limit)
        return;
    m_limit = limit;
    Q_EMIT limitChanged();
    if (m_view)
        reload();
}

void SelectedFilesModel::reload()
{
    const QList<CrossFile> &all = m_view ? m_view->view().files : QList<CrossFile> {};
    // A negative limit shows everything; with 10 files, a limit of 3 shows 3 and a limit of 20
    // shows 10.
    const qsizetype shown = m_limit < 0 ? all.size() : std::min<qsizetype>(m_limit, all.size());
    const int before = int(m_files.size());
    QList<CrossFile> files = all.mid(0, shown);
    // A change beyond the shown files (the usual case with a long selection) keeps the
    // delegates as they are.
    if (files == m_files)
        return;
    beginResetModel();
    m_files = std::move(files);
    endResetModel();
    // Swapping one file for another resets the rows but leaves the count, so countChanged stays
    // silent.
    if (before != m_files.size())
        Q_EMIT countChanged();
}

int SelectedFilesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant SelectedFilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_files.size())
        return {};
    const CrossFile &file = m_files[index.row()];
    switch (role) {
    case NameRole:
        return file.name;
    case PathRole:
        // A file without a path yields an empty string, so the role still has a text value.
        return file.path.value_or(QString());
    case FileTypeRole:
        return int(file.fileType);
    case SizeRole:
        return file.size;
    case SizeTextRole:
        return formatSizeForDisplay(file.size);
    case FolderRole:
        return displayFolderOf(file.path.value_or(QString())).value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> SelectedFilesModel::roleNames() const
{
    // Delegates read the roles by these names; a new role needs an entry here and a case in data.
    return {{NameRole, "name"}, {PathRole, "path"}, {FileTypeRole, "fileType"}, {SizeRole, "size"},
        {SizeTextRole, "sizeText"}, {FolderRole, "folder"}};
}

} // namespace parcelo
