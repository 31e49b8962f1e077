#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace amb::shell {

struct Generale;

// RicercaServer: where this installation finds its data. A Server keeps them
// in its own program folder; a Client points at a Server's program folder
// (one that holds an installation's ambrivov.dat).
class ServerSettingsForm : public QDialog
{
    Q_OBJECT

public:
    // `openedFrom` is "Nel Prog" when the menu opens the window.
    ServerSettingsForm(Generale &state, QWidget *parent = nullptr, const QString &openedFrom = QString());

    // The file a Client's folder must hold.
    static QString candidateFile(const QString &folder);
    bool okEnabled() const;

    void chooseServer();
    void chooseClient();
    void setFolder(const QString &folder);
    void setDrive(const QString &drive);
    QString folder() const { return m_folder; }

    void confirm(); // BOK
    void cancel();  // BAnnulla

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void updateOk();

    Generale &m_state;
    QString m_openedFrom;
    QString m_programFolder;
    QString m_folder;
    bool m_done = false;

    QRadioButton *m_server = nullptr;
    QRadioButton *m_client = nullptr;
    QGroupBox *m_clientFrame = nullptr;
    QComboBox *m_drives = nullptr;
    QTreeView *m_folders = nullptr;
    QFileSystemModel *m_model = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace amb::shell
