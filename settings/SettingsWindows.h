#pragma once

#include "IBase.h"

#include <QMap>
#include <QObject>
#include <QString>

namespace amb {
class FormHandle;
}

namespace amb::settings {

// The company settings windows as the main menu opens them, by the menu
// key ("azienda", "modpaga", "numeratori", "località", "importadati"): each
// a window object whose Show loads the window when it is not open and
// otherwise brings it to the front.
class SettingsWindows : public QObject
{
    Q_OBJECT

public:
    SettingsWindows(IBase *base, QString programTitle, QObject *parent = nullptr);
    ~SettingsWindows() override;

    static QStringList keys();
    // The window object of a key (compared exactly); null for another key.
    FormHandle *form(const QString &key);

private:
    QWidget *create(const QString &key);

    IBase *m_base;
    QString m_programTitle;
    QMap<QString, FormHandle *> m_forms;
};

} // namespace amb::settings
