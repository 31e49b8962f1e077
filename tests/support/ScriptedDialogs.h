#pragma once

#include "Dialogs.h"

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QWidget>

// Dialogs for tests: records every box and answers from a script. A box with
// no scripted answer gets its default button (or Ok); a file or folder
// request with no scripted answer is cancelled.
class ScriptedDialogs : public amb::ui::Dialogs
{
public:
    struct Box
    {
        QString text;
        QString title;
        amb::ui::Icon icon;
        amb::ui::Buttons buttons;
        amb::ui::Button defaultButton;
        // The window the box was given to open over.
        QPointer<QWidget> parent;
    };

    // Installs a fresh instance and returns it (owned by the seam).
    static ScriptedDialogs *install();

    void answer(amb::ui::Button button) { m_answers.enqueue(button); }
    void answerFile(const QString &path) { m_files.enqueue(path); }
    void answerText(const QString &text) { m_texts.enqueue(text); }
    void answerPrint(bool accepted) { m_prints.enqueue(accepted); }

    const QList<Box> &boxes() const { return m_boxes; }
    // Every file or folder request made, answered or not.
    const QList<amb::ui::FileRequest> &fileRequests() const { return m_fileRequests; }
    QStringList texts() const;
    Box last() const { return m_boxes.isEmpty() ? Box{} : m_boxes.last(); }
    void clear() { m_boxes.clear(); }

    amb::ui::Button message(QWidget *parent, const amb::ui::Message &message) override;
    QString openFile(QWidget *parent, const amb::ui::FileRequest &request) override;
    QString saveFile(QWidget *parent, const amb::ui::FileRequest &request) override;
    QString folder(QWidget *parent, const amb::ui::FileRequest &request) override;
    bool inputText(QWidget *parent, const QString &title, const QString &label, QString *text) override;
    bool print(QWidget *parent, QPrinter *printer, const QString &title) override;

private:
    QList<Box> m_boxes;
    QList<amb::ui::FileRequest> m_fileRequests;
    QQueue<amb::ui::Button> m_answers;
    QQueue<QString> m_files;
    QQueue<QString> m_texts;
    QQueue<bool> m_prints;
};
