#pragma once

#include "AmbrivoCommon.h"
#include "RecordEditor.h"

#include <QMap>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QAction;
class QLabel;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QTableWidget;
class QToolBar;
class QVBoxLayout;

namespace amb {

// A column set of the list, by name, as kept in the program folder's
// Layout.grx: which columns, in which order, with which captions and widths.
struct GridLayout
{
    struct Column
    {
        QString column;
        QString caption;
        int width = 0;
    };
    QList<Column> columns;

    // Reads layout `name` of a layout file; empty when the file or the name is missing.
    static GridLayout load(const QString &fileName, const QString &name);
};

// A read-only list of records: whole rows selected one at a time, no row headers.
AMB_COMMON_EXPORT QTableView *makeRecordList(QWidget *parent, const QString &name, QAbstractItemModel *model);

// The record form of the suite's table windows: a toolbar whose actions are
// told apart by their keys (BPrimo, BPrec, BSucc, BUltimo, BNuovo, BModifica,
// BSalva, BAnnulla, BElimina, BEsci), the list of records (TDBGTabella), the
// fields of the current record (panel PanDati, one box per column named after
// it), the record's rows where it has any (GridRighe), and the status bar
// (SBMex) where checks report the first error.
class AMB_COMMON_EXPORT RecordForm : public QWidget
{
    Q_OBJECT

public:
    // Fills a box from a look-up: the column double-clicked -> the value to
    // put in it ("" when nothing was chosen).
    using LookupProvider = std::function<QString(const QString &column)>;

    RecordForm(IBase *base, FormSpec spec, QWidget *parent = nullptr);
    ~RecordForm() override;

    RecordEditor &editor() { return *m_editor; }
    IBase *base() const { return m_base; }

    // Puts another table in the form (the code-table editor serves many).
    void setSpec(FormSpec spec);
    void setGridLayout(const GridLayout &layout);
    void setLookupProvider(LookupProvider provider) { m_lookup = std::move(provider); }
    void setNewHook(RecordEditor::NewHook hook);
    void setSaveHook(RecordEditor::SaveHook hook);

    // Reads the records again and shows the current one.
    bool refresh();
    QString statusText() const;
    QAction *action(const QString &key) const;
    QWidget *field(const QString &column) const;

    // The toolbar's commands, by key, as a click runs them.
    void runCommand(const QString &key);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields();
    void buildGrid();
    void showCurrent();
    void showTexts(const RecordEditor::Typed &texts, const RecordEditor::Rows &rows);
    RecordEditor::Typed typedTexts() const;
    RecordEditor::Rows typedRows() const;
    void updateActions();
    void setStatus(const QString &text);
    void save();
    void remove();
    void addRow();
    void removeRow();

    IBase *m_base;
    std::unique_ptr<RecordEditor> m_editor;
    GridLayout m_layout;
    LookupProvider m_lookup;
    RecordEditor::NewHook m_newHook;
    RecordEditor::SaveHook m_saveHook;

    QToolBar *m_toolbar = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QWidget *m_panel = nullptr;
    QTableWidget *m_rows = nullptr;
    QWidget *m_rowsBox = nullptr;
    QStatusBar *m_status = nullptr;
    QVBoxLayout *m_layoutBox = nullptr;
    QMap<QString, QWidget *> m_fields;
    QMap<QString, QAction *> m_actions;
    bool m_closing = false;
};

} // namespace amb
