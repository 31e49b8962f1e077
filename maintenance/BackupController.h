#pragma once

#include <QString>

class QWidget;

namespace amb::maint {

class Maintenance;

// What the backup window shows and the backup and restore change: the two
// text boxes, the progress bar, the window's being busy, the file list.
class BackupView
{
public:
    virtual ~BackupView() = default;

    virtual QString directoryText() const = 0;
    virtual void setDirectoryText(const QString &text) = 0;
    virtual QString fileNameText() const = 0;
    virtual void setFileNameText(const QString &text) = 0;
    // Disables the window and shows the hourglass while packing or unpacking.
    virtual void setBusy(bool busy) = 0;
    virtual void setProgress(qint64 done, qint64 total) = 0;
    virtual void refreshFiles() = 0;
    // The window the backup's questions and messages open over.
    virtual QWidget *boxParent() { return nullptr; }
};

// The backup window's "Crea" and "Ripristina", without the window: the
// folder and name rules, the questions and the messages.
class BackupController
{
public:
    static constexpr const char *kDefaultFileName = "Backup.zip";

    BackupController(Maintenance &maintenance, BackupView *view);

    // " : Backup" after the program's title: the window's caption and the
    // title of its messages that have one.
    static QString caption();

    void create();
    void restore();

    // Why the folder `folder`, as the user typed or picked it, takes no
    // backup: empty, not a full path, a look-alike of the folder one reads,
    // or something that is not a folder in its place. Empty when it may (a
    // folder not there is offered for creation).
    static QString folderRefusal(const QString &folder);

private:
    bool askCreateFolder(const QString &folder);
    // Says that `folder` may not be written, so no backup was made.
    void showWriteDenied(const QString &folder);

    Maintenance &m_maintenance;
    BackupView *m_view;
};

} // namespace amb::maint
