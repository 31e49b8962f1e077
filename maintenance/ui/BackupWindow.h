#pragma once

#include "BackupController.h"

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QStringListModel;
class QTimer;
class QTreeView;

namespace amb {
class FileNameLister;
struct FileNameList;
}

namespace amb::maint {

class Maintenance;

// The backup window: the drive, folder and file lists, the folder and the
// name of the zip archive, "Crea", "Ripristina" and "Esci".
class BackupWindow : public QDialog, public BackupView
{
    Q_OBJECT

public:
    BackupWindow(Maintenance &maintenance, QWidget *parent = nullptr);
    ~BackupWindow() override;

    BackupController &controller() { return m_controller; }
    void runCommand(const QString &key);

    // Shows `folder` in the folder list, which puts it into "Directory".
    void showFolder(const QString &folder);
    // Chooses the drive (volume) at `index` of the drive list.
    void chooseDrive(int index);

    QString directoryText() const override;
    void setDirectoryText(const QString &text) override;
    QString fileNameText() const override;
    void setFileNameText(const QString &text) override;
    void setBusy(bool busy) override;
    void setProgress(qint64 done, qint64 total) override;
    void refreshFiles() override;
    QWidget *boxParent() override { return this; }

private:
    void folderChanged(const QString &folder);
    // The folder typed in the "Directory" box, once the user leaves it.
    void folderTyped();
    void listFiles(const QString &folder);
    void showFiles(const FileNameList &list);
    void fillDrives();

    BackupController m_controller;
    QComboBox *m_drive = nullptr;
    QTreeView *m_dirList = nullptr;
    QListView *m_file = nullptr;
    QLineEdit *m_directory = nullptr;
    // The folder the lists show.
    QString m_shownFolder;
    QLineEdit *m_fileName = nullptr;
    QProgressBar *m_progress = nullptr;
    QFileSystemModel *m_folders = nullptr;
    QStringListModel *m_files = nullptr;
    QLabel *m_fileStatus = nullptr;
    FileNameLister *m_lister = nullptr;
    // Says that the folder is still being read when it takes this long.
    QTimer *m_slowListing = nullptr;
    static constexpr int kSlowListingMs = 400;
    int m_driveIndex = -1;
    bool m_busy = false;
};

} // namespace amb::maint
