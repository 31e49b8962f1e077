/*
 * Builds the modal backup dialog: a toolbar whose Crea, Ripristina and Esci actions go to the
 * controller or close the window, a drive list, a folder tree, the list of zip files in the chosen
 * folder, and the folder and file name boxes. A drive choice, a tree selection and an existing
 * typed folder all lead to folderChanged. folderChanged records the shown folder, writes it into
 * the Directory box and starts an asynchronous listing, whose listed signal comes back to
 * showFiles. The accessors, setBusy and setProgress give callers the two boxes, a busy state and
 * the progress bar.
 */
#include "BackupWindow.h"

#include "Dialogs.h"
#include "FileHandles.h"
#include "FileNameList.h"
#include "Maintenance.h"
#include "NameOnlyIconProvider.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QStorageInfo>
#include <QStringListModel>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace amb::maint {

// The controller is given this window; the toolbar actions reach it only through runCommand.
BackupWindow::BackupWindow(Maintenance &maintenance, QWidget *parent)
    : QDialog(parent)
    , m_controller(maintenance, this)
{
    setObjectName(QStringLiteral("Backup"));
    setWindowTitle(BackupController::caption());
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ContabToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action's object name is its key, and the key is captured by value so the lambda still
    // has it after the loop.
    for (const auto &tool : {QPair<const char *, const char *>{"BCrea", "Crea"},
                             QPair<const char *, const char *>{"BRipristina", "Ripristina"},
                             QPair<const char *, const char *>{"BEsci", "Esci"}}) {
        QAction *action = toolbar->addAction(QString::fromLatin1(tool.second));
        const QString key = QString::fromLatin1(tool.first);
        action->setObjectName(key);
        connect(action, &QAction::triggered, this, [this, key] { runCommand(key); });
    }
    layout->addWidget(toolbar);

    auto *frame = new QGroupBox(QStringLiteral(" Posizione  degli  ARCHIVI  COMPRESSI "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(frame);

    m_drive = new QComboBox(frame);
    m_drive->setObjectName(QStringLiteral("Drive"));
    grid->addWidget(m_drive, 0, 0);

    m_folders = new QFileSystemModel(this);
    m_folders->setIconProvider(ui::NameOnlyIconProvider::shared());
    // Only folders and drives are shown in the tree; the zip files are listed separately by the
    // lister.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QStringLiteral("/"));
    m_dirList = new QTreeView(frame);
    m_dirList->setObjectName(QStringLiteral("DirList"));
    m_dirList->setModel(m_folders);
    // Hides every column after the name; with the header also hidden, the view is a plain folder
    // tree.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_dirList->hideColumn(column);
    m_dirList->header()->hide();
    m_dirList->setMinimumSize(260, 220);
    grid->addWidget(m_dirList, 1, 0);

    // The zip archives of the folder, listed away from the window: a folder
    // that hangs leaves the window usable and says so.
    m_files = new QStringListModel(this);
    m_file = new QListView(frame);
    m_file->setObjectName(QStringLiteral("File"));
    m_file->setModel(m_files);
    m_file->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_file->setMinimumSize(200, 220);
    grid->addWidget(m_file, 0, 1, 2, 1);
    m_fileStatus = new QLabel(frame);
    m_fileStatus->setObjectName(QStringLiteral("FileStatus"));
    m_fileStatus->setWordWrap(true);
    grid->addWidget(m_fileStatus, 2, 1);
    // Matches *.zip only; the names come back later through the listed signal, not as a return
    // value.
    m_lister = new FileNameLister({QStringLiteral("*.zip")}, this);
    connect(m_lister, &FileNameLister::listed, this, &BackupWindow::showFiles);
    // If the listing has not answered within kSlowListingMs, the status says the folder is still
    // being read; showFiles stops the timer, so a quick folder never shows that text.
    m_slowListing = new QTimer(this);
    m_slowListing->setSingleShot(true);
    m_slowListing->setInterval(kSlowListingMs);
    connect(m_slowListing, &QTimer::timeout, this, [this] {
        m_fileStatus->setText(QStringLiteral("Lettura della cartella in corso..."));
    });

    auto *form = new QFormLayout;
    m_directory = new QLineEdit(frame);
    m_directory->setObjectName(QStringLiteral("Directory"));
    // The folder typed is the backup's: the lists follow it when it is there.
    connect(m_directory, &QLineEdit::editingFinished, this, &BackupWindow::folderTyped);
    m_fileName = new QLineEdit(frame);
    m_fileName->setObjectName(QStringLiteral("Filename"));
    form->addRow(QStringLiteral("Directory  dell'Archivio"), m_directory);
    form->addRow(QStringLiteral("Nome dell'Archivio"), m_fileName);
    grid->addLayout(form, 3, 0, 1, 2);
    layout->addWidget(frame, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgBar"));
    // setProgress scales done/total to this range, so the bar moves in thousandths.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);

    // Only a valid current index changes the lists; clearing the selection does not.
    connect(m_dirList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    folderChanged(m_folders->filePath(current));
            });
    connect(m_file, &QListView::clicked, this,
            [this](const QModelIndex &index) { m_fileName->setText(index.data().toString()); });
    // activated fires only on a user's choice, not on setCurrentIndex, so showFolder and the reset
    // in chooseDrive do not call back into chooseDrive.
    connect(m_drive, &QComboBox::activated, this, &BackupWindow::chooseDrive);

    // Load: the lists start on the user's home folder, whose path the
    // "Directory" box shows at once.
    m_directory->clear();
    // The drives are filled first because showFolder looks up the home folder's volume in the
    // combo.
    fillDrives();
    showFolder(QDir::homePath());
    m_fileName->setText(QString::fromLatin1(BackupController::kDefaultFileName));
    resize(sizeHint().expandedTo(QSize(620, 460)));
}

BackupWindow::~BackupWindow()
{
    // Without this, a window destroyed while busy would leave on the wait cursor that setBusy set.
    if (m_busy)
        QGuiApplication::restoreOverrideCursor();
}

void BackupWindow::fillDrives()
{
    m_drive->clear();
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (!volume.isValid())
            continue;
        QString label = volume.rootPath();
        if (!volume.name().isEmpty())
            label += QStringLiteral(" [%1]").arg(volume.name());
        // The root path is kept as item data, so findData can find a volume whatever its label.
        m_drive->addItem(label, volume.rootPath());
    }
    // "/" is always present, at the top if no volume reported it, because showFolder falls back to
    // it for an invalid volume.
    if (m_drive->findData(QStringLiteral("/")) < 0)
        m_drive->insertItem(0, QStringLiteral("/"), QStringLiteral("/"));
}

void BackupWindow::showFolder(const QString &folder)
{
    const QStorageInfo volume(folder);
    const QString root = volume.isValid() ? volume.rootPath() : QStringLiteral("/");
    // findData gives -1 when the root is not in the combo; setCurrentIndex(-1) then leaves the
    // combo with no selection.
    m_driveIndex = m_drive->findData(root);
    m_drive->setCurrentIndex(m_driveIndex);
    m_dirList->setRootIndex(m_folders->index(root));
    const QModelIndex index = m_folders->index(folder);
    m_dirList->setCurrentIndex(index);
    m_dirList->scrollTo(index);
    // absolutePath makes the recorded and shown folder absolute, even for a relative argument.
    folderChanged(QDir(folder).absolutePath());
}

void BackupWindow::chooseDrive(int index)
{
    const QString root = m_drive->itemData(index).toString();
    const QStorageInfo volume(root);
    // A drive that is not ready or not readable is refused. The combo goes back to m_driveIndex,
    // the last accepted drive, and the tree and lists stay as they were.
    if (!volume.isValid() || !volume.isReady() || !QDir(root).isReadable()) {
        ui::showMessage(QStringLiteral("Il Drive non è al momento disponibile\n\n%1: il disco non è pronto (non "
                                       "collegato, non raggiungibile o che l'utente non può leggere).")
                            .arg(QDir::toNativeSeparators(root)),
                        BackupController::caption(),
                        ui::Icon::None, ui::Button::Ok, ui::Button::NoButton, this);
        m_drive->setCurrentIndex(m_driveIndex);
        return;
    }
    m_driveIndex = index;
    m_dirList->setRootIndex(m_folders->index(root));
    m_dirList->setCurrentIndex(m_folders->index(root));
    folderChanged(root);
}

void BackupWindow::folderChanged(const QString &folder)
{
    m_shownFolder = folder;
    m_directory->setText(folder);
    listFiles(folder);
}

void BackupWindow::folderTyped()
{
    const QString typed = m_directory->text();
    // Compared after cleanPath, so "a/b/" equals "a/b": finishing an edit without a real change
    // starts no new listing.
    if (QDir::cleanPath(typed) == QDir::cleanPath(m_shownFolder))
        return;
    // Only an absolute path to an existing folder moves the tree; the box then gets the text back
    // as typed, because showFolder wrote the cleaned absolute path into it.
    if (QDir::isAbsolutePath(typed)
        && files::entryAt(QDir::cleanPath(typed), files::Entry::Kind::Folder).state == files::Entry::State::There) {
        showFolder(QDir::cleanPath(typed));
        m_directory->setText(typed);
        return;
    }
    // Kept as typed: "Crea" offers to make a folder that is not there, or
    // says why it takes no backup.
    m_shownFolder = typed;
    m_files->setStringList({});
    // Stopped so that the reading-in-progress text cannot replace the message below.
    m_slowListing->stop();
    const QString refusal = BackupController::folderRefusal(typed);
    m_fileStatus->setText(!refusal.isEmpty() ? refusal
                                             : QStringLiteral("La cartella \"%1\" non c'è: Crea chiede se crearla.")
                                                   .arg(QDir::toNativeSeparators(typed)));
}

void BackupWindow::listFiles(const QString &folder)
{
    // The previous folder's names and status are cleared at once, before the new listing answers.
    m_files->setStringList({});
    m_fileStatus->clear();
    m_slowListing->start();
    m_lister->list(folder);
}

void BackupWindow::showFiles(const FileNameList &list)
{
    m_slowListing->stop();
    m_files->setStringList(list.names);
    // An empty error means the listing succeeded; otherwise the status names the folder and the
    // error.
    m_fileStatus->setText(list.error.isEmpty() ? QString()
                                               : QStringLiteral("Impossibile leggere la cartella \"%1\": %2.")
                                                     .arg(QDir::toNativeSeparators(list.folder), list.error));
}

void BackupWindow::runCommand(const QString &key)
{
    // The keys are the object names set in the constructor; an unknown key does nothing, and Esci
    // closes the dialog with accept.
    if (key == QLatin1String("BCrea"))
        m_controller.create();
    else if (key == QLatin1String("BRipristina"))
        m_controller.restore();
    else if (key == QLatin1String("BEsci"))
        accept();
}

QString BackupWindow::directoryText() const
{
    return m_directory->text();
}

void BackupWindow::setDirectoryText(const QString &text)
{
    m_directory->setText(text);
}

QString BackupWindow::fileNameText() const
{
    return m_fileName->text();
}

void BackupWindow::setFileNameText(const QString &text)
{
    m_fileName->setText(text);
}

void BackupWindow::setBusy(bool busy)
{
    // A repeated value is ignored, so each setOverrideCursor is matched by exactly one
    // restoreOverrideCursor.
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Disabling the whole dialog blocks every command while the work runs.
    setEnabled(!busy);
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void BackupWindow::setProgress(qint64 done, qint64 total)
{
    // e.g. 250 done of 1000 gives 250, and 1 of 3 gives 333; a zero or negative total shows 0. The
    // product done * 1000 is computed in 64 bits.
    m_progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    // Repaints the bar during long work without handling clicks or keys, so no command can start
    // inside another.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BackupWindow::refreshFiles()
{
    // Lists the folder in the box as it stands, which can differ from the tree's folder after the
    // box was edited.
    listFiles(m_directory->text());
}

} // namespace amb::maint
