#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal window as soon as it is shown (a look-up, a choice):
// `act` receives the window and should accept or reject it.
inline void onNextModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// Chooses in the next look-up window the first row that matches `search`
// (typed in its search box, Enter chooses). `offered`, when given, gets how
// many rows the window offered before the search.
inline void chooseInLookup(const QString &search, int *offered = nullptr)
{
    onNextModal([search, offered](QWidget *dialog) {
        auto *grid = dialog->findChild<QAbstractItemView *>(QStringLiteral("GridLookup"));
        if (offered && grid)
            *offered = grid->model()->rowCount();
        auto *searchBox = dialog->findChild<QLineEdit *>(QStringLiteral("tRicerca"));
        searchBox->setText(search);
        QTest::keyClick(searchBox, Qt::Key_Return);
    });
}

// Chooses in the base object's print-currency list the row given (0 euro,
// 1 lire); -1 cancels the choice.
inline void choosePrintCurrency(int row)
{
    onNextModal([row](QWidget *dialog) {
        if (row < 0) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lstScelta"));
        list->setCurrentRow(row);
        Q_EMIT list->itemActivated(list->currentItem());
    });
}
