#pragma once

#include "IBase.h"
#include "Places.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QTableView;

namespace amb::settings {

// The places window: states, the provinces of the current state and the
// postal codes of the current province, in three grids edited in place. A
// grid row is written when the user leaves it; the window takes no lock and
// does not count as a window in edit.
class Localita : public QWidget
{
    Q_OBJECT

public:
    // `programTitle` titles every message of the window.
    Localita(IBase *base, const QString &programTitle, QWidget *parent = nullptr);
    ~Localita() override;

    QTableView *grid(PlaceLevel level) const;
    PlacesGridModel *model(PlaceLevel level) const;
    QAction *action(const QString &key) const;

    // The current state and province (their stored codes; "" when none).
    PlaceParents currentParents() const;
    bool hasPendingChanges() const;
    // Drops the pending changes of every grid, in the order states,
    // provinces, postal codes; a grid's first column becomes current again.
    void abandonGridEdits();
    // The user turns to a grid: the other grids' pending changes are dropped.
    void turnTo(PlaceLevel level);
    // Deletes the current row of a grid, after asking.
    void deleteCurrentRow(PlaceLevel level);
    void exitWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Grid
    {
        PlaceLevel level;
        QTableView *view = nullptr;
        PlacesGridModel *model = nullptr;
    };

    QTableView *buildGrid(PlaceLevel level, const char *name, const QString &caption, QWidget *parent);
    void currentRowChanged(PlaceLevel level, int current, int previous);
    // Writes the pending row of a grid; false when it was refused (the user was told).
    bool writePending(PlaceLevel level);
    void showProvinces();
    void showPostalCodes();
    void commitOpenEditors();
    bool typingBlocked(PlaceLevel level) const;
    PlaceParents parentsOf(PlaceLevel level) const;
    void showError(const QString &text, bool critical);
    Grid &gridOf(PlaceLevel level);
    const Grid &gridOf(PlaceLevel level) const;

    IBase *m_base;
    QString m_programTitle;
    Places m_places;
    Grid m_grids[3];
    QAction *m_exit = nullptr;
    bool m_returning = false;
};

} // namespace amb::settings
