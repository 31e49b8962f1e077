#pragma once

#include "Database.h"
#include "DeliveryNotes.h"
#include "IBase.h"
#include "PagedRecordModel.h"

#include <QDialog>
#include <QMap>
#include <memory>

class QAction;
class QLineEdit;
class QStatusBar;
class QTableView;

namespace amb::invoicing {

class NoteSelection;


// The delivery-note picker: searches the delivery notes of a period and of
// one customer, lets the user select any number of them and hands them back
// on "BOk". Shown modally by the sales invoice editor's "BDDT".
class RicDDT : public QDialog
{
    Q_OBJECT

public:
    explicit RicDDT(IBase &base, QWidget *parent = nullptr);
    ~RicDDT() override;

    // The customer the search starts from (the hidden tAppoRicCli): its code
    // is decoded into the customer boxes and the search runs.
    void setCustomerId(const QString &id);

    // The notes selected when "BOk" closed the window, in selection order;
    // nothing after "BEsci" or a close.
    const QList<ChosenNote> &chosen() const { return m_chosen; }

    // The toolbar's commands, as a click runs them.
    void runCommand(const QString &key);
    QAction *action(const QString &key) const { return m_actions.value(key); }
    PagedRecordModel &result() const { return *m_model; }
    QString errorText() const;

    // Runs the search with the criteria as the boxes hold them.
    void runSearch();
    // Checks the criteria; a wrong one is shown on the error line, with the
    // focus on its box, and false comes back.
    bool validateSearch();

protected:
    void showEvent(QShowEvent *event) override;

private:
    SearchCriteria criteria() const;
    void onCodeChanged();
    void onIdChanged();
    void moveTo(int row);
    void reposition();
    void returnSelected();
    void failed(const DbError &error);

    IBase &m_base;
    std::unique_ptr<DeliveryNotes> m_notes;
    QList<ChosenNote> m_chosen;
    bool m_activated = false;

    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_id = nullptr;
    QTableView *m_grid = nullptr;
    PagedRecordModel *m_model = nullptr;
    NoteSelection *m_selection = nullptr;
    QStatusBar *m_errors = nullptr;
    QMap<QString, QAction *> m_actions;
};

} // namespace amb::invoicing
