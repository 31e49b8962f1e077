#pragma once

#include "Outcome.h"

#include <QString>
#include <functional>

class QWidget;

namespace amb {
class IBase;
}

namespace amb::invoicing {

class ArchiveReader;
class DocumentModel;
class EditorLayout;
class KindBehaviour;
struct KindProfile;
class WorkingCopy;

// What the parts of a kind's behaviour (and the collaborators they share:
// the code fields' wiring, the search page) may ask of the editor they
// serve, and no more: the kind, the document, the base services, the window
// that parents their boxes, and the ways a part tells the editor what a
// field's change came to. The use cases (save, delete, print, ...), the
// search list, what the window shows and the editor's signals stay with the
// editor; a part's own state stays with the part. The document controller is
// the host in the program.
class PartHost
{
public:
    // The editor's states.
    enum State { Browse = 0, Edit = 1, New = 2 };
    // A box was left, double-clicked, entered (Enter pressed) or typed in.
    enum class FieldEvent { Left, DoubleClick, Entered, Edited };
    using FieldHandler = std::function<void()>;

    // --- the kind and the document -------------------------------------------------------
    virtual const KindProfile &profile() const = 0;
    // The kind's parts (a part finds the others' shares here).
    virtual KindBehaviour &behaviour() const = 0;
    // The pages as the kind's parts describe them.
    virtual const EditorLayout &layout() const = 0;
    virtual DocumentModel &model() = 0;
    virtual WorkingCopy &workingCopy() = 0;
    virtual const ArchiveReader &archive() const = 0;
    virtual State state() const = 0;
    // Whether the document's save writes its warehouse movement.
    virtual bool movementWanted() const = 0;

    // --- the base services and the window ---------------------------------------------------
    // The base object; null once it is gone.
    virtual IBase *base() const = 0;
    // The title of the boxes and the window that parents them (none in tests).
    virtual QString title() const = 0;
    virtual QWidget *dialogParent() const = 0;
    // The base object's look-up of the counterparty's registry.
    virtual void openPartyLookup() const = 0;
    // The base object's long-text editor on a field.
    virtual void editLongText(const QString &name) = 0;

    // --- a field's events and what they come to ---------------------------------------------
    // Adds a handler of a field's event, after those already there.
    virtual void onField(const QString &name, FieldEvent event, FieldHandler handler) = 0;
    // A check that failed on a page: the page comes forward with the message
    // on its error line and the field (when given) selected.
    virtual Outcome failOnPage(const QString &panel, const QString &message, const QString &field = {}) = 0;
    virtual void showError(const QString &errorLine, const QString &message, const QString &field = {}) = 0;
    virtual void clearError(const QString &errorLine) = 0;
    virtual void clearErrors() = 0;
    // Brings a field forward and selects it.
    virtual void selectField(const QString &name) = 0;
    virtual void setPage(int page) = 0;
    // Shows an outcome produced outside a use case.
    virtual void report(const Outcome &outcome) = 0;
    // The window shows the editor's state again.
    virtual void stateChanged() = 0;
    // Tells the window that the header's totals were computed again.
    virtual void announceTotals() = 0;

    // --- the rows page ---------------------------------------------------------------------
    // Shows the working copy's header and rows again.
    virtual void showWorkingCopy() = 0;
    // Ends the entry of a row, back to the rows' buttons.
    virtual void rowToolbarIdle() = 0;
    // A button of the rows toolbar, as if pressed.
    virtual Outcome runRowCommand(const QString &key) = 0;

protected:
    PartHost() = default;
    ~PartHost() = default;
    PartHost(const PartHost &) = delete;
    PartHost &operator=(const PartHost &) = delete;
};

} // namespace amb::invoicing
