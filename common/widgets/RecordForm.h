#pragma once

#include "AmbrivoWidgets.h"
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
AMB_WIDGETS_EXPORT QTableView *makeRecordList(QWidget *parent, const QString &name, QAbstractItemModel *model);

// What tells the record-form windows apart beyond their table: the toolbar's
// buttons, the names of the toolbar and of the status bar, whether the list
// is shown, and the questions the window asks.
struct AMB_WIDGETS_EXPORT RecordFormLook
{
    struct Tool
    {
        QString key;
        QString caption;
    };

    // Left to right; the standard ten when empty. "BIndietro" and "BAvanti"
    // work as "BPrec" and "BSucc".
    QList<Tool> tools;
    QString toolbarName = QStringLiteral("CB_Tabella");
    QString statusName = QStringLiteral("SBMex");
    bool showList = true;
    bool exitWhileEditing = true;
    // An empty table never rests in browse: the window starts a new record
    // when it is shown or activated, after a cancel and after deleting the last one.
    bool newWhenEmpty = false;
    bool firstAfterDelete = false;
    // Set: the title is AppTitle followed by it; empty: AppTitle, " : " and the caption.
    QString titleSuffix;
    // The column whose box gets the focus on entering edit ("": none).
    QString focusOnEdit;
    // The question when the window is closed during an edit, for a stored
    // record and for a new one (empty: the same); titled with AppTitle or not.
    QString editQuestion = QStringLiteral("I Dati Sono Stati Modificati.\n\nSi Desidera Uscire Perdendo le Modifiche?");
    QString newQuestion;
    bool titledQuestion = true;
    QString deleteQuestion = QStringLiteral("Sicuro di Voler Eliminare il Dato ? ");
    // A record another user holds: its message in a critical box, or in the status bar.
    bool deleteRefusalInBox = false;

    static QList<Tool> standardTools();
    // "Primo", "Prec.", "Succ.", "Ultimo" under the keys BPrimo, BIndietro, BAvanti, BUltimo.
    static QList<Tool> navigationTools();
};

// The record form of the suite's table windows: a toolbar whose actions are
// told apart by their keys (BPrimo, BPrec, BSucc, BUltimo, BNuovo, BModifica,
// BSalva, BAnnulla, BElimina, BEsci), the list of records (TDBGTabella), the
// fields of the current record (panel PanDati, one box per column named after
// it), the record's rows where it has any (GridRighe), and the status bar
// (SBMex) where checks report the first error.
class AMB_WIDGETS_EXPORT RecordForm : public QWidget
{
    Q_OBJECT

public:
    // Fills a box from a look-up: the column double-clicked -> the value to
    // put in it ("" when nothing was chosen).
    using LookupProvider = std::function<QString(const QString &column)>;

    RecordForm(IBase *base, FormSpec spec, QWidget *parent = nullptr);
    RecordForm(IBase *base, FormSpec spec, RecordFormLook look, QWidget *parent = nullptr);
    ~RecordForm() override;

    RecordEditor &editor() { return *m_editor; }
    IBase *base() const { return m_base; }

    // Puts another table in the form (the code-table editor serves many).
    void setSpec(FormSpec spec);
    void setGridLayout(const GridLayout &layout);
    void setLookupProvider(LookupProvider provider) { m_lookup = std::move(provider); }
    void setNewHook(RecordEditor::NewHook hook);
    void setSaveHook(RecordEditor::SaveHook hook);
    void setCheckHook(RecordEditor::CheckHook hook);
    void setSavedHook(RecordEditor::SavedHook hook);
    void setRemoveHook(RecordEditor::RemoveHook hook);
    const RecordFormLook &look() const { return m_look; }

    // Reads the records again and shows the current one.
    bool refresh();
    QString statusText() const;
    QAction *action(const QString &key) const;
    QWidget *field(const QString &column) const;

    // The toolbar's commands, by key, as a click runs them.
    void runCommand(const QString &key);

    // Sizes the window so that its toolbar, its fields and every column of
    // its list show (within the screen).
    void fitToContents();

Q_SIGNALS:
    // The current record has been shown in the boxes (after a move, a
    // cancel, a save, a refresh).
    void recordShown();

protected:
    // A window with its own layout puts its panel in place of the generic
    // one: the boxes of the columns it shows, and the containers that are
    // enabled only in edit.
    void bindFields(QWidget *panel, const QMap<QString, QWidget *> &boxes, const QList<QWidget *> &editContainers);
    void setStatus(const QString &text);

    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A refusal where it says it is shown: on the status line, or whole in
    // a message box.
    void showRefusal(const Refusal &refusal);
    void buildToolbar();
    void prepareBox(QWidget *box, const FieldSpec &spec);
    void startNewWhenEmpty();
    void buildFields();
    void buildGrid();
    // The records as last read: the list and the current one.
    void showRecords();
    void showCurrent();
    void showTexts(const RecordEditor::Typed &texts, const RecordEditor::Rows &rows);
    RecordEditor::Typed typedTexts() const;
    RecordEditor::Rows typedRows() const;
    void updateActions();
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
    RecordEditor::CheckHook m_checkHook;
    RecordEditor::SavedHook m_savedHook;
    RecordEditor::RemoveHook m_removeHook;
    RecordFormLook m_look;
    bool m_customPanel = false;
    bool m_fitted = false;
    QList<QWidget *> m_editContainers;

    QToolBar *m_toolbar = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_scroll = nullptr;
    QTableWidget *m_rows = nullptr;
    QWidget *m_rowsBox = nullptr;
    QStatusBar *m_status = nullptr;
    QVBoxLayout *m_layoutBox = nullptr;
    QMap<QString, QWidget *> m_fields;
    QMap<QString, QAction *> m_actions;
    bool m_closing = false;
};

} // namespace amb
