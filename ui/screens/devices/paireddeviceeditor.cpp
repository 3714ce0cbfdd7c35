/*
 * Keeps the name state of the paired device dialog and moves a device into the dialog and its
 * answer back out. Setting the alias or the edited alias derives the shown name again, while the
 * finishing methods derive it from the text field. The free functions turn a device into dialog
 * properties, open the dialog and merge the returned map into a copy of the device.
 */
#include "ui/screens/devices/paireddeviceeditor.h"

#include "ui/shell/navigation/navigator.h"

namespace parcelo {

void PairedDeviceEditor::setAlias(const QString &alias)
{
    if (alias == m_alias)
        return;
    m_alias = alias;
    reset();
}

QVariant PairedDeviceEditor::editedAlias() const
{
    return m_editedAlias ? QVariant(*m_editedAlias) : QVariant();
}

void PairedDeviceEditor::setEditedAlias(const QVariant &editedAlias)
{
    std::optional<QString> next;
    // Without this check a null from QML would become an empty string, which would then count as a
    // name of the user's own.
    if (editedAlias.isValid() && !editedAlias.isNull())
        next = editedAlias.toString();
    if (next == m_editedAlias)
        return;
    m_editedAlias = next;
    reset();
}

// Derives the shown name from the two stored values and drops whatever an earlier field edit left.
// With alias "Tablet" and no edited alias, m_name becomes "Tablet" and m_hasCustomName is false.
void PairedDeviceEditor::reset()
{
    m_hasCustomName = m_editedAlias.has_value();
    m_name = m_editedAlias.value_or(m_alias);
    Q_EMIT changed();
}

void PairedDeviceEditor::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    Q_EMIT changed();
}

// Trimming only decides whether there is a name: " Desk " is kept with its spaces, "  " falls back
// to the alias. No signal is sent here; callers emit once their own changes are done.
void PairedDeviceEditor::takeFieldText(const QString &fieldText)
{
    m_hasCustomName = !fieldText.trimmed().isEmpty();
    m_name = m_hasCustomName ? fieldText : m_alias;
}

QString PairedDeviceEditor::finishNameEdit(const QString &fieldText)
{
    takeFieldText(fieldText);
    m_editing = false;
    Q_EMIT changed();
    return m_hasCustomName ? fieldText : m_alias;
}

// The field text counts only while an edit is open. Otherwise the name from the last
// finishNameEdit() or reset() is used.
QVariant PairedDeviceEditor::savedEditedAlias(const QString &fieldText)
{
    if (m_editing) {
        takeFieldText(fieldText);
        Q_EMIT changed();
    }
    return m_hasCustomName ? QVariant(m_name) : QVariant();
}

QVariantMap pairedDeviceDialogProperties(const FavoriteDevice &device)
{
    return {
        {QStringLiteral("alias"), device.alias},
        {QStringLiteral("editedAlias"),
            device.editedAlias ? QVariant(*device.editedAlias) : QVariant()},
        {QStringLiteral("allowUpload"), device.allowUpload},
        {QStringLiteral("allowOverwrite"), device.allowOverwrite},
        {QStringLiteral("hideDevice"), device.hideDevice},
    };
}

// The keys must match those in pairedDeviceDialogProperties(). Fields that the dialog does not
// handle, such as the fingerprint, keep the values of the device passed in.
FavoriteDevice applyPairedDeviceAnswer(FavoriteDevice device, const QVariantMap &answer)
{
    const QVariant edited = answer.value(QStringLiteral("editedAlias"));
    device.editedAlias = edited.isValid() && !edited.isNull()
        ? std::optional<QString>(edited.toString())
        : std::nullopt;
    // A check box that reports no value counts as unchecked.
    device.allowUpload = answer.value(QStringLiteral("allowUpload")).toBool();
    device.allowOverwrite = answer.value(QStringLiteral("allowOverwrite")).toBool();
    device.hideDevice = answer.value(QStringLiteral("hideDevice")).toBool();
    return device;
}

QCoro::Task<std::optional<FavoriteDevice>> showPairedDeviceDialog(
    QPointer<Navigator> navigator, FavoriteDevice device)
{
    if (!navigator)
        co_return std::nullopt;
    RouteRequest request;
    request.module = QStringLiteral("Parcelo.Screens");
    request.type = QStringLiteral("PairedDeviceDialog");
    request.properties = pairedDeviceDialogProperties(device);
    const std::optional<QVariant> answer = co_await navigator->open(std::move(request));
    if (!answer)
        co_return std::nullopt;
    co_return applyPairedDeviceAnswer(std::move(device), answer->toMap());
}

} // namespace parcelo
