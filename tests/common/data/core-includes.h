// A core header that reaches past Qt Core and Qt SQL: the check of the
// core's includes names the three lines below that do, and no other.
#include <QtCore/QString>
#include <QtSql/QSqlDatabase>
#include <QtWidgets/QWidget>
#  include "QtGui/QGuiApplication"
#include <QtPrintSupport/QPrinter>
#include <QList>
