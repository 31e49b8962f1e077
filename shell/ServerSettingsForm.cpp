/*
 * A modal dialog that picks where the data lives. Server means the program folder itself; Client
 * means a folder on a mounted volume that already holds the data-source file. The drive list,
 * folder tree, path field and radio buttons all feed setFolder, which keeps m_folder, the text and
 * the tree selection in step and re-runs updateOk. confirm writes the choice to the data-source
 * file in the program folder and to the shared Generale state. cancel, reject and closeEvent all
 * go through cancel, where m_done stops repeated handling. Opened from the menu, a successful OK
 * ends the program; otherwise it only accepts.
 */
#include "ServerSettingsForm.h"

#include "DataSourceFile.h"
#include "Dialogs.h"
#include "ModuleLoader.h"
#include "NameOnlyIconProvider.h"
#include "ProgramExit.h"
#include "Shell.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace amb::shell {

namespace {
// The openedFrom value the menu passes. Any other value makes the title and starting folder come
// from Generale, preselects Server, and makes OK only accept.
const QString kFromMenu = QStringLiteral("Nel Prog");
}

ServerSettingsForm::ServerSettingsForm(Generale &state, QWidget *parent, const QString &openedFrom)
    : QDialog(parent)
    , m_state(state)
    , m_openedFrom(openedFrom)
{
    setObjectName(QStringLiteral("RicercaServer"));
    setModal(true);
    const bool fromMenu = openedFrom == kFromMenu;
    IBase *base = state.base();
    // From the menu the base object's title is preferred; otherwise, or with no base object,
    // Generale's title is used.
    const QString title = fromMenu && base ? base->values().appTitle : state.appTitle;
    setWindowTitle(title + QStringLiteral(": Impostazioni Client/Server"));

    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Scegliere la fonte di dati a cui si deve collegare questa applicazione: Server, "
                                            "indica che i dati sono presenti su questa stessa macchina, Client, indica che i "
                                            "dati sono presenti su una macchina Server connessa in rete."),
                             this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *options = new QHBoxLayout;
    m_server = new QRadioButton(QStringLiteral("Server"), this);
    m_server->setObjectName(QStringLiteral("Option1_0"));
    m_client = new QRadioButton(QStringLiteral("Client"), this);
    m_client->setObjectName(QStringLiteral("Option1_1"));
    options->addWidget(m_server);
    options->addWidget(m_client);
    layout->addLayout(options);

    m_clientFrame = new QGroupBox(QStringLiteral("Impostazioni Client"), this);
    m_clientFrame->setObjectName(QStringLiteral("FRMClient"));
    auto *frame = new QVBoxLayout(m_clientFrame);
    m_drives = new QComboBox(m_clientFrame);
    m_drives->setObjectName(QStringLiteral("Drive1"));
    // One entry per mounted volume's root path. A choice goes through setDrive, which checks that
    // the volume is ready.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        m_drives->addItem(volume.rootPath());
    m_folders = new QTreeView(m_clientFrame);
    m_folders->setObjectName(QStringLiteral("Dir1"));
    m_model = new QFileSystemModel(this);
    m_model->setIconProvider(ui::NameOnlyIconProvider::shared());
    // Lists only folders and drives, with no files and no . or .. entries.
    m_model->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_folders->setModel(m_model);
    // Only the name column stays visible; QFileSystemModel's size, type and date columns are
    // hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_folders->hideColumn(column);
    m_path = new QLineEdit(m_clientFrame);
    m_path->setObjectName(QStringLiteral("TPath"));
    frame->addWidget(m_drives);
    frame->addWidget(m_folders);
    frame->addWidget(m_path);
    layout->addWidget(m_clientFrame);

    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BOK"));
    auto *cancelButton = new QPushButton(QStringLiteral("Annulla"), this);
    cancelButton->setObjectName(QStringLiteral("BAnnulla"));
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(m_server, &QRadioButton::clicked, this, &ServerSettingsForm::chooseServer);
    connect(m_client, &QRadioButton::clicked, this, &ServerSettingsForm::chooseClient);
    connect(m_drives, &QComboBox::activated, this, [this](int index) { setDrive(m_drives->itemText(index)); });
    connect(m_folders, &QTreeView::clicked, this, [this](const QModelIndex &index) { setFolder(m_model->filePath(index)); });
    connect(m_path, &QLineEdit::textChanged, this, [this](const QString &text) { m_path->setToolTip(text); });
    // A folder typed is the one chosen, as one picked in the list.
    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        // Compared after cleanPath, so finishing an edit with no change, or with only an added
        // trailing slash, does not reset the folder.
        if (QDir::cleanPath(m_path->text()) != m_folder)
            setFolder(m_path->text());
    });
    connect(m_ok, &QPushButton::clicked, this, &ServerSettingsForm::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &ServerSettingsForm::cancel);

    // From the menu the lists start on the program folder as the base object knows it.
    m_programFolder = fromMenu && base ? base->values().programFolder : state.programFolder;
    // An empty folder from the base object falls back to Generale's program folder.
    const QString start = m_programFolder.isEmpty() ? state.programFolder : m_programFolder;
    setFolder(start);
    // Not from the menu, Server is preselected. From the menu, an installType other than 0 selects
    // Client and 0 selects Server. With an empty base folder neither button is checked, so OK
    // depends on the data-source file being in the start folder.
    if (!fromMenu)
        chooseServer();
    else if (!m_programFolder.isEmpty())
        base && base->values().installType != 0 ? chooseClient() : chooseServer();
    resize(520, 520);
}

QString ServerSettingsForm::candidateFile(const QString &folder)
{
    return QDir(folder).filePath(QString::fromLatin1(DataSourceFile::kFileName));
}

bool ServerSettingsForm::okEnabled() const
{
    return m_ok->isEnabled();
}

void ServerSettingsForm::updateOk()
{
    // Server is always acceptable; Client needs the data-source file to exist already in the
    // chosen folder.
    m_ok->setEnabled(m_server->isChecked() || QFileInfo::exists(candidateFile(m_folder)));
}

void ServerSettingsForm::chooseServer()
{
    m_server->setChecked(true);
    // Choosing Server resets the folder to Generale's program folder and disables the client
    // controls.
    setFolder(m_state.programFolder);
    m_clientFrame->setEnabled(false);
    updateOk();
}

void ServerSettingsForm::chooseClient()
{
    m_client->setChecked(true);
    m_clientFrame->setEnabled(true);
    updateOk();
}

void ServerSettingsForm::setFolder(const QString &folder)
{
    // cleanPath removes duplicate and trailing separators, so C:/data/ becomes C:/data and
    // compares equal to typed text.
    m_folder = QDir::cleanPath(folder);
    m_path->setText(m_folder);
    const QModelIndex index = m_model->index(m_folder);
    // A path the model does not know only updates the text and the OK state; the tree keeps its
    // previous selection.
    if (index.isValid()) {
        m_folders->setCurrentIndex(index);
        m_folders->scrollTo(index);
    }
    updateOk();
}

void ServerSettingsForm::setDrive(const QString &drive)
{
    const QStorageInfo storage(drive);
    // A volume that is invalid or not ready gives a notice and leaves the current folder as it
    // was.
    if (!storage.isValid() || !storage.isReady()) {
        ui::showMessage(QStringLiteral("Il Drive non è al momento disponibile\n\n%1: il disco non è pronto (non "
                                       "collegato o non raggiungibile).")
                            .arg(QDir::toNativeSeparators(drive)),
                        QStringLiteral("Ambrivo V - Ricerca Server"), ui::Icon::Information, ui::Button::Ok,
                        ui::Button::NoButton, this);
        return;
    }
    setFolder(storage.rootPath());
}

void ServerSettingsForm::confirm()
{
    DataSource source;
    if (m_server->isChecked()) {
        // Server needs the program folder on a local disk; otherwise the program ends with code 1.
        // m_done is set first, so the cancel triggered when ProgramExit closes this window does
        // nothing.
        if (!Shell::isLocalFolder(m_state.programFolder)) {
            ui::showMessage(QStringLiteral("Il Server Deve Essere Installato e Configurato in Locale!\n\nLa cartella "
                                           "del programma %1 non si trova su un disco di questo computer, dove un "
                                           "Server tiene gli Archivi. Installare il programma in una cartella locale, "
                                           "oppure scegliere Client.")
                                .arg(QDir::toNativeSeparators(m_state.programFolder)),
                            QString::fromLatin1(ui::kProgramTitle), ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
            m_done = true;
            ProgramExit::now(1);
            return;
        }
        // The data folder always ends with a slash. installType is 0 for Server and 1 for Client.
        source = {m_state.programFolder + QLatin1Char('/'), 0};
    } else {
        QString folder = m_folder;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        source = {folder, 1};
    }
    // The file is always written in the program folder, whatever folder Client picked.
    const QString file = candidateFile(m_state.programFolder);
    // On a write failure the reason is shown and the dialog stays open, so the user can fix
    // permissions and press OK again.
    if (QString why; !DataSourceFile::write(file, source, &why)) {
        ui::showMessage(QStringLiteral("Impossibile Scrivere il File di Configurazione nella Cartella del Programma.\n\n"
                                       "%1: %2.\nDare all'utente il permesso di scrivere il file e la sua cartella, "
                                       "poi premere di nuovo OK.")
                            .arg(QDir::toNativeSeparators(file), why),
                        m_state.appTitle, ui::Icon::Warning, ui::Button::Ok, ui::Button::NoButton, this);
        return;
    }
    m_state.dataFolder = source.dataFolder;
    // data.mdb is appended directly, which works because dataFolder always ends with '/' here.
    m_state.dataDbPath = source.dataFolder + QStringLiteral("data.mdb");
    m_state.installType = source.installType;
    m_done = true;
    // Not from the menu, the new values in Generale are used at once, and the dialog only accepts.
    if (m_openedFrom != kFromMenu) {
        accept();
        return;
    }
    IBase *base = m_state.base();
    ui::showMessage(QStringLiteral("Rilanciare il Programma per rendere Effettive le Impostazioni"),
                    base ? base->values().appTitle : m_state.appTitle, ui::Icon::Information, ui::Button::Ok,
                    ui::Button::NoButton, this);
    accept();
    // From the menu, after the restart notice, the program ends with code 0.
    ProgramExit::now(0);
}

void ServerSettingsForm::cancel()
{
    // Once confirm or an earlier cancel has set m_done, later calls show nothing and end nothing.
    if (m_done)
        return;
    m_done = true;
    // With a data path already known, cancelling just closes. Without one the user is told, and
    // the program ends with code 1.
    if (!m_state.dataDbPath.isEmpty()) {
        QDialog::reject();
        return;
    }
    ui::showMessage(QStringLiteral("Non è possibile iniziare a lavorare senza aver impostato una fonte di dati."),
                    m_state.appTitle, ui::Icon::Information, ui::Button::Ok, ui::Button::NoButton, this);
    QDialog::reject();
    ProgramExit::now(1);
}

// Escape and every other reject path go through cancel as well.
void ServerSettingsForm::reject()
{
    cancel();
}

// The close is always accepted; cancel decides whether the program also ends.
void ServerSettingsForm::closeEvent(QCloseEvent *event)
{
    cancel();
    event->accept();
}

} // namespace amb::shell
