#pragma once

#include "core/records/favoritedevice.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace parcelo {

class Navigator;

// The name rules of the paired device dialog. The dialog shows `name` (the user's name for
// the device, else its own alias); a name made only of white space means "no name of my
// own" and shows the alias again; a real name is kept exactly as typed, spaces included.
class PairedDeviceEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString alias READ alias WRITE setAlias NOTIFY changed)
    // The device's own edited name when it has one, else an undefined/null value.
    Q_PROPERTY(QVariant editedAlias READ editedAlias WRITE setEditedAlias NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool hasCustomName READ hasCustomName NOTIFY changed)
    Q_PROPERTY(bool editing READ isEditing WRITE setEditing NOTIFY changed)

public:
    using QObject::QObject;

    QString alias() const { return m_alias; }
    void setAlias(const QString &alias);
    QVariant editedAlias() const;
    void setEditedAlias(const QVariant &editedAlias);
    QString name() const { return m_name; }
    bool hasCustomName() const { return m_hasCustomName; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

    // "Done" or Enter in the name field: takes the field's text and ends the edit. Returns
    // the text the field shows afterwards (the alias again when no name was given).
    Q_INVOKABLE QString finishNameEdit(const QString &fieldText);
    // The confirmation button: the edited name the device gets (a text, or null for none).
    // An edit still open counts as finished, but the field keeps its text.
    Q_INVOKABLE QVariant savedEditedAlias(const QString &fieldText);

Q_SIGNALS:
    void changed();

private:
    void takeFieldText(const QString &fieldText);
    void reset();

    QString m_alias;
    std::optional<QString> m_editedAlias;
    QString m_name;
    bool m_hasCustomName = false;
    bool m_editing = false;
};

// The dialog's properties for a device, and the device after the dialog's answer.
QVariantMap pairedDeviceDialogProperties(const FavoriteDevice &device);
FavoriteDevice applyPairedDeviceAnswer(FavoriteDevice device, const QVariantMap &answer);

// Opens the paired device dialog for a device: the edited device, or nothing when it was
// cancelled or dismissed. Stores nothing.
QCoro::Task<std::optional<FavoriteDevice>> showPairedDeviceDialog(
    QPointer<Navigator> navigator, FavoriteDevice device);

} // namespace parcelo
