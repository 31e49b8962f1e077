#pragma once

#include <QDialog>
#include <QVariant>

class QLabel;

namespace amb {
class IBase;
}

namespace amb::shell {

// frmAbout: the edition number of the archives.
class AboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit AboutForm(IBase &base, QWidget *parent = nullptr);

    // The edition as shown: a date is its day number, a number the nearest
    // whole number (halves to the even one); "" when it is none of these.
    static QString editionNumber(const QVariant &edition);

protected:
    void showEvent(QShowEvent *event) override;

private:
    IBase &m_base;
    QLabel *m_version = nullptr;
    bool m_activated = false;
};

} // namespace amb::shell
