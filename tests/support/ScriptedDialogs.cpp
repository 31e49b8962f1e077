/*
 * Answers each dialog request from queues the test fills beforehand, taking answers in the order
 * they were queued, and records what was asked. Every message box is recorded before its answer is
 * chosen. Open, save and folder requests share one request list and one answer queue, so queued
 * paths are used in call order whatever the kind. Text and print requests have their own queues;
 * when those are empty, the request counts as cancelled.
 */
#include "ScriptedDialogs.h"

using namespace amb::ui;

ScriptedDialogs *ScriptedDialogs::install()
{
    // The raw pointer is taken before the move, because `dialogs` is empty once its ownership
    // passes to the seam.
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs *raw = dialogs.get();
    Dialogs::install(std::move(dialogs));
    return raw;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Box &box : m_boxes)
        result << box.text;
    return result;
}

Button ScriptedDialogs::message(QWidget *parent, const Message &message)
{
    // The box is recorded before any answer is taken, so boxes() also lists the boxes that had a
    // scripted answer.
    m_boxes.append({message.text, message.title, message.icon, message.buttons, message.defaultButton, parent});
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    // Without a scripted answer, the default button wins; failing that, Ok if offered, else Yes.
    // For example, Yes|No with no default gets Yes.
    if (message.defaultButton != Button::NoButton)
        return message.defaultButton;
    return message.buttons.testFlag(Button::Ok) ? Button::Ok : Button::Yes;
}

QString ScriptedDialogs::openFile(QWidget *, const FileRequest &request)
{
    m_fileRequests.append(request);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedDialogs::saveFile(QWidget *, const FileRequest &request)
{
    m_fileRequests.append(request);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedDialogs::folder(QWidget *, const FileRequest &request)
{
    m_fileRequests.append(request);
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

bool ScriptedDialogs::inputText(QWidget *, const QString &, const QString &, QString *text)
{
    // An empty queue cancels and leaves `text` untouched; a null `text` still uses up one queued
    // answer.
    if (m_texts.isEmpty())
        return false;
    if (text)
        *text = m_texts.dequeue();
    return true;
}

bool ScriptedDialogs::print(QWidget *, QPrinter *, const QString &)
{
    return m_prints.isEmpty() ? false : m_prints.dequeue();
}
