#pragma once

#include "RecordModel.h"

#include <QHash>
#include <QString>

namespace amb::invoicing {

class EditorLayout;
struct KindProfile;

// What the document editor's window shows of its controller: the buttons of
// the main and rows toolbars (shown, enabled), the page in front, whether the
// document panels, the row entry, the registration date and the warehouse
// movement frame take input (and whether the frame is shown), and the text of
// each error line. The controller changes it as its states move; the window
// only reads it.
class EditorViewState
{
public:
    struct Button
    {
        bool visible = true;
        bool enabled = true;
    };

    // The columns of the rows grid, with their captions, for a kind.
    static QList<RecordModel::Column> rowsGridColumns(const KindProfile &profile);

    // The main toolbar as the window opens: nothing to copy, change, print or save yet.
    EditorViewState();
    // The rows toolbar's buttons of the layout, shown and disabled.
    void addRowButtons(const EditorLayout &layout);

    // A button the toolbar does not have reads shown and enabled.
    Button button(const QString &key) const { return m_buttons.value(key); }
    Button rowButton(const QString &key) const { return m_rowButtons.value(key); }
    int page() const { return m_page; }
    bool documentPanelsEnabled() const { return m_panelsEnabled; }
    bool rowEntryEnabled() const { return m_rowEntryEnabled; }
    bool dateEnabled() const { return m_dateEnabled; }
    bool movementFrameEnabled() const { return m_movementFrameEnabled; }
    bool movementFrameVisible() const { return m_movementFrameVisible; }
    QString errorText(const QString &errorLine) const { return m_errors.value(errorLine); }

    // The page in front, with its buttons.
    void showPage(int page);
    // The search page shows the search's buttons, the others the document's.
    void showPageButtons(bool searchPage);
    // The toolbars of a document in edit or new (editing) or shown in browse.
    void showToolbars(bool editing, bool hasDocument, bool hasRows, bool found);
    // The buttons that need a document found by the search.
    void showFound(bool found);
    // Back to browse: the document panels closed, the date open, only a new
    // document or a search to start.
    void showBrowsing();
    // A row being added or changed: the rows toolbar offers only its save and cancel.
    void showRowEditing();
    // No row in entry: the rows toolbar offers a new row, and a change or a
    // deletion when there are rows.
    void showRowsIdle(bool hasRows);
    // The workstation keeps no warehouse: no movement frame, no delivery-note import.
    void hideWarehouse();
    // The movement frame: a frame once hidden is shown again only when it
    // is enabled.
    void setMovementFrame(bool enabled, bool visible);
    void setDocumentPanelsEnabled(bool enabled) { m_panelsEnabled = enabled; }
    void setRowEntryEnabled(bool enabled) { m_rowEntryEnabled = enabled; }
    void setDateEnabled(bool enabled) { m_dateEnabled = enabled; }

    void setError(const QString &errorLine, const QString &text) { m_errors.insert(errorLine, text); }
    // False when the line showed nothing.
    bool clearError(const QString &errorLine);

private:
    void setButton(const QString &key, bool enabled);
    void setRowButton(const QString &key, bool enabled);

    QHash<QString, Button> m_buttons;
    QHash<QString, Button> m_rowButtons;
    int m_page = 0;
    bool m_panelsEnabled = false;
    bool m_rowEntryEnabled = false;
    bool m_dateEnabled = true;
    bool m_movementFrameEnabled = true;
    bool m_movementFrameVisible = true;
    QHash<QString, QString> m_errors;
};

} // namespace amb::invoicing
