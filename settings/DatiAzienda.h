#pragma once

#include "RecordForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace amb::settings {

// The company data window: the one record of usr.Azienda, modified in
// place (no new record, no deletion, no moving), with the look-ups of the
// address, the logo and the documents folder.
class DatiAzienda : public RecordForm
{
    Q_OBJECT

public:
    explicit DatiAzienda(IBase *base, QWidget *parent = nullptr);

    // Opens a folder in the desktop's file manager; tests replace it.
    std::function<void(const QString &folder)> openFolder;

    void insertPicture();
    void removePicture();
    void browseDocuments();
    void openDocuments();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPanel(QMap<QString, QWidget *> *boxes, QList<QWidget *> *containers);
    QString lookupValue(const QString &column);

    QLabel *m_picture = nullptr;
    QLineEdit *m_picturePath = nullptr;
    QLineEdit *m_documents = nullptr;
};

} // namespace amb::settings
