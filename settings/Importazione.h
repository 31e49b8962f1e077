#pragma once

#include "IBase.h"
#include "PreviousEdition.h"

#include <QMap>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QProgressBar;

namespace amb::settings {

// The import window: the registries and code tables to tick, the import of
// the ticked ones from the previous edition's AmbrivoIV.mdb, and their
// zeroing. The window takes no lock and does not count as a window in edit.
class Importazione : public QWidget
{
    Q_OBJECT

public:
    // `programTitle` titles the prompt before the file choice.
    Importazione(IBase *base, const QString &programTitle, QWidget *parent = nullptr);
    ~Importazione() override;

    QAction *action(const QString &key) const;
    QCheckBox *box(const QString &name) const;
    QProgressBar *progressBar() const { return m_progress; }

    // BImporta: the file choice and the import of the ticked tables.
    void importTables();
    // BElimina: the zeroing of the ticked tables, after asking.
    void clearTables();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The ticked tables, in the order of the import; when none is ticked
    // the user is told `noneTicked`.
    QList<ImportTable> tickedTables(const QString &noneTicked);
    void setRunning(bool running);
    void showProgress(const QString &text, int done, int total);
    void showFailure(const QString &text);

    IBase *m_base;
    QString m_programTitle;
    QMap<QString, QCheckBox *> m_boxes;
    QMap<QString, QAction *> m_actions;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    bool m_running = false;
};

} // namespace amb::settings
